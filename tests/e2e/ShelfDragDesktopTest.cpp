// Files dragged by the real pointer between the shelf and other programs: a Qt program that
// drags files in, another that takes what is dropped on it, both on the desktop of the open
// notch's tests.
#include "OpenNotchDesktop.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <fstream>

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

    void startDropTarget() {
        dropTarget_ = desktop_->launch(
            {ORLET_DROP_TARGET, std::to_string(besideTheBody.x), std::to_string(besideTheBody.y),
             std::to_string(besideTheBody.width), std::to_string(besideTheBody.height)});
        ASSERT_TRUE(dropTarget_->waitForOut("ready", 20s)) << dropTarget_->err();
    }

    // Presses the button on a program that drags `files` out, at once.
    void startDragFrom(const std::vector<std::string>& files) {
        std::vector<std::string> argv{ORLET_DRAG_SOURCE, std::to_string(sourceX),
                                      std::to_string(sourceY)};
        argv.insert(argv.end(), files.begin(), files.end());
        dragSource_ = desktop_->launch(argv);
        ASSERT_TRUE(dragSource_->waitForOut("ready", 20s)) << dragSource_->err();
        press(sourceX + 60, sourceY + 40);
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

    std::unique_ptr<BackgroundProcess> dragSource_;
    std::unique_ptr<BackgroundProcess> dropTarget_;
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

} // namespace
} // namespace orlet::test
