// Files dragged by the real pointer between the shelf and other programs (Qt and GTK ones that
// drag files in or take what is dropped on them), the clipboard section against the real X
// clipboard, and the context menus of tiles and rows, all on the desktop of the open notch's tests.
#include "OpenNotchDesktop.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <fstream>
#include <thread>

namespace orlet::test {
namespace {

// Beside the open notch's body, under the notch's window, where drops pass through to what lies
// below.
const PixelRect besideTheBody{1008, 0, 300, 300};
// In the window of the open notch (its right edge at 1044), right of the body (at 1000).
constexpr int besideX = 1026;
constexpr int besideY = 60;
// Far from the notch, so a drag from it has a way to go.
constexpr int sourceX = 100;
constexpr int sourceY = 500;
// Inside the open body, below the tabs.
constexpr int openBodyY = 120;

class ShelfDragDesktop : public OpenNotchDesktop {
protected:
    // A file of the test's home with `name`, and its absolute path.
    std::string file(const std::string& name) {
        const std::filesystem::path path = home_.path() / "files" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "contents of " << name << "\n";
        return path.string();
    }

    // `peer` is the Qt program by default, or the GTK one.
    void startDropTarget(std::vector<std::string> peer = {ORLET_DROP_TARGET}) {
        peer.insert(peer.end(),
                    {std::to_string(besideTheBody.x), std::to_string(besideTheBody.y),
                     std::to_string(besideTheBody.width), std::to_string(besideTheBody.height)});
        dropTarget_ = desktop_->launch(peer, gtkEnvironment);
        ASSERT_TRUE(dropTarget_->waitForOut("ready", 20s)) << dropTarget_->err();
    }

    // Presses the button on a program that drags `files` out, at once.
    void startDragFrom(const std::vector<std::string>& files,
                       std::vector<std::string> peer = {ORLET_DRAG_SOURCE}) {
        peer.insert(peer.end(), {std::to_string(sourceX), std::to_string(sourceY)});
        peer.insert(peer.end(), files.begin(), files.end());
        dragSource_ = desktop_->launch(peer, gtkEnvironment);
        ASSERT_TRUE(dragSource_->waitForOut("ready", 20s)) << dragSource_->err();
        press(sourceX + 60, sourceY + 40);
    }

    // GTK 3 through PyGObject, or a skip.
    static bool haveGtk() {
        return ChildProcess::run({python, "-c",
                                  "import gi; gi.require_version('Gtk', '3.0'); "
                                  "from gi.repository import Gtk"},
                                 {{"PATH", "/usr/bin:/bin"}})
                   .exitCode == 0;
    }

    // Puts `text` on the X clipboard from xclip, which holds it until another program takes
    // the clipboard.
    void copyWithXclip(const std::string& text) {
        const std::filesystem::path source = home_.path() / "copied.txt";
        std::ofstream(source) << text;
        xclip_ = desktop_->launch({"xclip", "-quiet", "-selection", "clipboard", source.string()});
        ASSERT_TRUE(eventually([&] { return pasted() == text; })) << xclip_->err();
    }

    // What a program pasting from the clipboard gets now.
    std::string pasted() const {
        return ChildProcess::run({"xclip", "-o", "-selection", "clipboard"},
                                 desktop_->environment())
            .out;
    }

    // A real right click at (x, y).
    void rightClick(int x, int y) {
        desktop_->movePointer(x, y);
        xdotool({"click", "3"});
    }

    // Whether a light menu covers most of the area just right of and below (x, y), where a menu
    // opened at the pointer lies. Qt keeps pop-up menus out of the application's accessible
    // tree, so the screen tells.
    bool menuShownAt(int x, int y) {
        const PixelRect below{x + 4, y + 4, 120, 40};
        const int light = screenshot("menu").pixelsInside(
            below, [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; });
        return light > below.width * below.height * 3 / 4;
    }

    // Opens the menu of the object at (x, y) with a real right click and chooses its last entry
    // from the keyboard, with the pointer first gone far from the notch: the notch stays open
    // while its menu shows.
    void chooseLastMenuEntry(int x, int y) {
        rightClick(x, y);
        ASSERT_TRUE(eventually([&] { return menuShownAt(x, y); })) << "no menu at the pointer";
        desktop_->movePointer(middle, 700);
        std::this_thread::sleep_for(1s); // well past the notch's delay before it closes
        tree_ = accessibles();
        EXPECT_TRUE(std::any_of(tree_.begin(), tree_.end(),
                                [](const Accessible& a) { return a.role == "page tab"; }))
            << "the notch closed under its menu:\n"
            << tree_;
        ASSERT_TRUE(menuShownAt(x, y)) << "the menu closed";
        xdotool({"key", "Up", "Return"});
        EXPECT_TRUE(eventually([&] { return !menuShownAt(x, y); })) << "the menu stayed";
    }

    void press(int x, int y) {
        desktop_->movePointer(x, y);
        pointer_ = {x, y};
        xdotool({"mousedown", "1"});
    }

    // Moves the held pointer to (x, y) in small steps, as a hand would, ending with a relative
    // step so the application's pointer watch hears of it.
    void dragTo(int x, int y) {
        std::vector<std::string> steps;
        constexpr int count = 12;
        for (int i = 1; i <= count; ++i) {
            const int stepX = pointer_.first + (x - 1 - pointer_.first) * i / count;
            const int stepY = pointer_.second + (y - pointer_.second) * i / count;
            steps.insert(steps.end(), {"mousemove", std::to_string(stepX), std::to_string(stepY),
                                       "sleep", "0.03"});
        }
        steps.insert(steps.end(), {"mousemove_relative", "--", "1", "0"});
        xdotool(steps);
        pointer_ = {x, y};
    }

    void release() { xdotool({"mouseup", "1"}); }

    void xdotool(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), "xdotool");
        const ChildProcess::Result result = ChildProcess::run(arguments, desktop_->environment());
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }

    // The tiles of the shelf, by name (the test's files are all called "shelf ...").
    std::vector<std::string> tileNames() const {
        std::vector<std::string> names;
        for (const Accessible& accessible : tree_) {
            if (accessible.role == "push button" && accessible.name.starts_with("shelf ")) {
                names.push_back(accessible.name);
            }
        }
        return names;
    }

    // "shelf.paths" as the application stored it.
    std::vector<std::string> storedPaths() const {
        QFile stored(
            QString::fromStdString((home_.path() / "config" / "orlet" / "defaults.json").string()));
        if (!stored.open(QIODevice::ReadOnly)) {
            return {};
        }
        std::vector<std::string> paths;
        const QJsonArray array =
            QJsonDocument::fromJson(stored.readAll()).object().value("shelf.paths").toArray();
        for (const QJsonValue& path : array) {
            paths.push_back(path.toString().toStdString());
        }
        return paths;
    }

    // GTK's own accessibility bridge stays out of the way, as do the machine's settings.
    static inline const Environment gtkEnvironment{{"NO_AT_BRIDGE", "1"},
                                                   {"GSETTINGS_BACKEND", "memory"}};

    std::unique_ptr<BackgroundProcess> dragSource_;
    std::unique_ptr<BackgroundProcess> dropTarget_;
    std::unique_ptr<BackgroundProcess> xclip_;
    std::pair<int, int> pointer_;
};

TEST_F(ShelfDragDesktop, FilesDraggedOntoTheClosedNotchOpenItOnTheShelfAndStayThere) {
    const std::string report = file("shelf report #2.txt");
    const std::string photo = file("shelf photo.png");
    startOrlet();
    startDragFrom({report, photo});

    // Held over the closed notch, the drag opens it, on the shelf.
    dragTo(middle, 4);
    ASSERT_TRUE(waitFor("page tab", "Shelf")) << tree_ << orlet_->err();
    dragTo(middle, openBodyY);
    const auto shelfTab = waitFor([](const Accessible& a) {
        return a.role == "page tab" && a.name == "Shelf" && a.selected;
    });
    EXPECT_TRUE(shelfTab) << tree_;
    release();
    EXPECT_TRUE(dragSource_->waitForOut("ended accepted")) << dragSource_->out();

    EXPECT_TRUE(waitFor([&](const Accessible&) { return tileNames().size() == 2; }))
        << tree_ << orlet_->err();
    EXPECT_EQ(tileNames(), (std::vector<std::string>{"shelf report #2.txt", "shelf photo.png"}))
        << tree_;
    EXPECT_TRUE(eventually([&] {
        return storedPaths() == std::vector{report, photo};
    })) << ::testing::PrintToString(storedPaths());
    screenshot("dropped");
}

TEST_F(ShelfDragDesktop, ADragThatEndsBesideTheBodyLandsOnTheWindowBelow) {
    const std::string report = file("shelf report.txt");
    startOrlet();
    startDropTarget();
    startDragFrom({report});

    dragTo(middle, 4);
    ASSERT_TRUE(waitFor("page tab", "Shelf")) << tree_ << orlet_->err();
    // The notch's window covers the point of the drop; only its input shape leaves it free.
    const auto notch = desktop_->windowsNamed("Orlet");
    ASSERT_FALSE(notch.empty());
    EXPECT_TRUE(notch.back().frame.contains(besideX, besideY))
        << notch.back().frame.x << "," << notch.back().frame.y << " " << notch.back().frame.width
        << "x" << notch.back().frame.height;
    dragTo(besideX, besideY);
    release();

    EXPECT_TRUE(dropTarget_->waitForOut(
        "dropped " + QUrl::fromLocalFile(QString::fromStdString(report)).toEncoded().toStdString()))
        << dropTarget_->out() << dropTarget_->err();
    hover();
    selectTab("Shelf");
    EXPECT_TRUE(waitFor("page tab", "Files")) << tree_;
    EXPECT_EQ(tileNames(), std::vector<std::string>{}) << tree_;
    EXPECT_EQ(storedPaths(), std::vector<std::string>{});
}

TEST_F(ShelfDragDesktop, ATileDraggedOutDeliversItsFileAndStaysOnTheShelf) {
    const std::string report = file("shelf report #3.txt");
    home_.writeDefaults(
        QJsonDocument(QJsonObject{{"shelf.paths", QJsonArray{QString::fromStdString(report)}}})
            .toJson()
            .toStdString());
    startOrlet();
    startDropTarget();
    hover();
    selectTab("Shelf");
    const auto tile = waitFor("push button", "shelf report #3.txt");
    ASSERT_TRUE(tile) << tree_;

    press(tile->centreX(), tile->centreY());
    dragTo(tile->centreX() + 20, tile->centreY());
    dragTo(besideX, besideY);
    // Longer than the notch takes to close once the pointer leaves: the drag must live on.
    xdotool({"sleep", "0.8"});
    release();

    // The exact URL, its '#' and spaces escaped.
    EXPECT_TRUE(eventually([&] {
        return dropTarget_->out().find(
                   "dropped " +
                   QUrl::fromLocalFile(QString::fromStdString(report)).toEncoded().toStdString() +
                   "\n") != std::string::npos;
    })) << dropTarget_->out();
    hover();
    EXPECT_TRUE(waitFor("push button", "shelf report #3.txt")) << tree_;
    EXPECT_EQ(storedPaths(), std::vector<std::string>{report});
}

TEST_F(ShelfDragDesktop, FilesDraggedFromAGtkProgramOntoTheOpenNotchLandOnTheShelf) {
    if (!haveGtk()) {
        GTEST_SKIP() << "no GTK 3 for Python (gir1.2-gtk-3.0)";
    }
    const std::string notes = file("shelf notes #4 final.txt");
    const std::string plan = file("shelf plan.pdf");
    startOrlet();
    startDragFrom({notes, plan}, {python, ORLET_GTK_DRAG_SOURCE});

    dragTo(middle, 4);
    ASSERT_TRUE(waitFor("page tab", "Shelf")) << tree_ << orlet_->err();
    dragTo(middle, openBodyY);
    release();
    EXPECT_TRUE(dragSource_->waitForOut("ended accepted"))
        << dragSource_->out() << dragSource_->err();

    EXPECT_TRUE(waitFor([&](const Accessible&) { return tileNames().size() == 2; }))
        << tree_ << orlet_->err();
    EXPECT_EQ(tileNames(), (std::vector<std::string>{"shelf notes #4 final.txt", "shelf plan.pdf"}))
        << tree_;
    EXPECT_TRUE(eventually([&] {
        return storedPaths() == std::vector{notes, plan};
    })) << ::testing::PrintToString(storedPaths());
}

TEST_F(ShelfDragDesktop, ATileDraggedOntoAGtkWindowDeliversItsExactUrl) {
    if (!haveGtk()) {
        GTEST_SKIP() << "no GTK 3 for Python (gir1.2-gtk-3.0)";
    }
    const std::string report = file("shelf résumé #5 draft.txt");
    home_.writeDefaults(
        QJsonDocument(QJsonObject{{"shelf.paths", QJsonArray{QString::fromStdString(report)}}})
            .toJson()
            .toStdString());
    startOrlet();
    startDropTarget({python, ORLET_GTK_DROP_TARGET});
    hover();
    selectTab("Shelf");
    const auto tile = waitFor("push button", "shelf résumé #5 draft.txt");
    ASSERT_TRUE(tile) << tree_;

    press(tile->centreX(), tile->centreY());
    dragTo(tile->centreX() + 20, tile->centreY());
    dragTo(besideX, besideY);
    release();

    // Every byte that is not plain ASCII, the spaces and the '#' escaped, nothing else.
    const std::string url =
        "file://" + home_.path().string() + "/files/shelf%20r%C3%A9sum%C3%A9%20%235%20draft.txt";
    EXPECT_TRUE(dropTarget_->waitForOut("dropped " + url + "\n"))
        << dropTarget_->out() << dropTarget_->err();
}

TEST_F(ShelfDragDesktop, TheClipboardSectionFollowsTheXClipboardAndPutsTextBack) {
    if (::access("/usr/bin/xclip", X_OK) != 0) {
        GTEST_SKIP() << "no xclip";
    }
    home_.writeDefaults(
        QJsonDocument(QJsonObject{{"clipboard.enabled", true}}).toJson().toStdString());
    startOrlet();
    hover();
    selectTab("Shelf");
    selectTab("Clipboard");
    // One at a time: the X clipboard holds one text, and only while its owner is there to say.
    copyWithXclip("first copied text");
    ASSERT_TRUE(waitFor("push button", "first copied text")) << tree_ << orlet_->err();
    copyWithXclip("second copied text");
    ASSERT_TRUE(waitFor("push button", "second copied text")) << tree_;

    // A click on the older row, now below the newer one, puts it back on the clipboard for any
    // program to paste.
    const auto first = waitFor("push button", "first copied text");
    ASSERT_TRUE(first) << tree_;
    desktop_->click(first->centreX(), first->centreY());
    EXPECT_TRUE(eventually([&] { return pasted() == "first copied text"; })) << pasted();

    // The row's menu removes it from the history, and from nowhere else.
    const auto second = waitFor("push button", "second copied text");
    ASSERT_TRUE(second) << tree_;
    chooseLastMenuEntry(second->centreX(), second->centreY()); // "Remove"
    hover();
    selectTab("Shelf");
    selectTab("Clipboard");
    EXPECT_TRUE(waitFor("push button", "first copied text")) << tree_;
    EXPECT_FALSE(waitFor("push button", "second copied text", 2s)) << tree_;
    EXPECT_EQ(pasted(), "first copied text");
}

TEST_F(ShelfDragDesktop, RemoveFromShelfInATilesMenuTakesItOffTheShelfOnly) {
    const std::string report = file("shelf report #6.txt");
    const std::string photo = file("shelf photo.png");
    home_.writeDefaults(
        QJsonDocument(QJsonObject{{"shelf.paths", QJsonArray{QString::fromStdString(report),
                                                             QString::fromStdString(photo)}}})
            .toJson()
            .toStdString());
    startOrlet();
    hover();
    selectTab("Shelf");
    const auto tile = waitFor("push button", "shelf report #6.txt");
    ASSERT_TRUE(tile) << tree_;

    chooseLastMenuEntry(tile->centreX(), tile->centreY()); // "Remove from Shelf"
    EXPECT_TRUE(eventually([&] { return storedPaths() == std::vector{photo}; }))
        << ::testing::PrintToString(storedPaths());
    hover();
    selectTab("Shelf");
    EXPECT_TRUE(waitFor("push button", "shelf photo.png")) << tree_;
    EXPECT_EQ(tileNames(), std::vector<std::string>{"shelf photo.png"}) << tree_;
    EXPECT_TRUE(std::filesystem::exists(report));
}

} // namespace
} // namespace orlet::test
