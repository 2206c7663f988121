/*
 * Builds the gallery states of the open notch's shelf tab. Each render callback points the icon
 * theme at the system icons, registers the file-icon image source, creates a ShelfTabScene, runs
 * the state's prepare step and loads ShelfView with the scene's properties, passing whether a drop
 * is targeted. When an after step is given, the harness settles first, so hovering or scrolling
 * acts on laid-out items. The scene goes into keep so the model outlives the render callback.
 */
#include "Gallery.h"
#include "Shelf/views/FileIcons.h"
#include "ShelfTabScene.h"

#include <QIcon>
#include <QTest>
#include <chrono>
#include <memory>

namespace orlet::gallery {

namespace {

using namespace std::chrono_literals;
using Scene = test::ShelfTabScene;
using Section = ShelfViewModel::Section;

// The open notch's content area.
const QSizeF tab(532, 142);

State shelfTab(const char* state, std::function<void(Scene&)> prepare,
               std::function<void(test::ViewHarness&)> after = {}, bool dropTargeted = false) {
    return {
        QStringLiteral("shelf-tab"), QString::fromUtf8(state), tab,
        [prepare, after, dropTargeted](test::ViewHarness& harness, std::vector<std::any>& keep) {
            // The icons a GNOME desktop draws; the offscreen platform knows no theme.
            QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
            // The theme search path and name are process-wide and are set again for every state.
            QIcon::setThemeName(QStringLiteral("Adwaita"));
            harness.engine().images().addSource(QString::fromLatin1(FileIcons::sourceName),
                                                FileIcons::source());
            auto scene = std::make_shared<Scene>();
            prepare(*scene);
            harness.load(QStringLiteral("Orlet.Shelf"), QStringLiteral("ShelfView"),
                         scene->properties(dropTargeted), tab);
            if (after) {
                harness.settle();
                after(harness);
            }
            keep.emplace_back(scene);
        }};
}

const QStringList three{"Quarterly report.pdf", "holiday.jpg", "notes.txt"};

// Names are numbered from 1 and take the extension at i modulo 6: "file 1.png", "file 6.pdf",
// "file 7.png".
QStringList many(int count) {
    const QStringList kinds{".pdf", ".png", ".txt", ".zip", ".mp3", ".odt"};
    QStringList names;
    for (int i = 1; i <= count; ++i) {
        names << QStringLiteral("file %1%2").arg(i).arg(kinds[i % kinds.size()]);
    }
    return names;
}

// Does nothing when no item shows the text. Otherwise it moves the mouse to the item's centre in
// scene coordinates and settles, so hover effects are drawn.
void hoverOver(test::ViewHarness& harness, const QString& text) {
    QQuickItem* item = harness.itemWithText(text);
    if (item == nullptr) {
        return;
    }
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseMove(item->window(), centre.toPoint());
    harness.settle();
}

} // namespace

std::vector<State> shelfTabStates() {
    return {
        shelfTab("empty", [](Scene&) {}),
        shelfTab(
            "drag-over", [](Scene& s) { s.model->select(Section::Clipboard); }, {}, true),
        shelfTab("three-files", [](Scene& s) { s.addFiles(three); }),
        shelfTab(
            "three-files-hovered", [](Scene& s) { s.addFiles(three); },
            [](test::ViewHarness& h) { hoverOver(h, QStringLiteral("holiday.jpg")); }),
        shelfTab(
            "24-files-scrolled", [](Scene& s) { s.addFiles(many(24)); },
            [](test::ViewHarness& h) {
                // Setting contentX to contentWidth minus the visible width scrolls the tiles to
                // their last column.
                QQuickItem* tiles = h.itemNamed(QStringLiteral("tiles"));
                tiles->setProperty("contentX",
                                   tiles->property("contentWidth").toReal() - tiles->width());
            }),
        shelfTab("send-tile",
                 [](Scene& s) {
                     // Reachability is set and announced before the files are added, so the send
                     // tile is already offered when the tiles appear.
                     s.phoneReachable = true;
                     s.model->sendAvailabilityChanged();
                     s.addFiles(three);
                 }),
        shelfTab(
            "send-tile-hovered",
            [](Scene& s) {
                s.phoneReachable = true;
                s.model->sendAvailabilityChanged();
                s.addFiles(three);
            },
            [](test::ViewHarness& h) { hoverOver(h, QStringLiteral("Send to Phone")); }),
        shelfTab("clipboard-off", [](Scene& s) { s.model->select(Section::Clipboard); }),
        shelfTab("clipboard-empty",
                 [](Scene& s) {
                     // Unlike clipboard-off, history is enabled but nothing has been copied.
                     s.history.setEnabled(true);
                     s.model->select(Section::Clipboard);
                 }),
        shelfTab("clipboard-rows",
                 [](Scene& s) {
                     // Four texts of different shapes are copied with a duration of three minutes:
                     // a long link, a command, a multi-line note and a number.
                     s.copyTexts({"https://example.org/a/very/long/link/that/goes/on/and/on/"
                                  "past/the/width/of/the/notch?with=query&and=more",
                                  "git rebase -i HEAD~3", "Meeting notes:\n- ship the shelf", "42"},
                                 3min);
                     s.model->select(Section::Clipboard);
                 }),
        shelfTab("clipboard-copied",
                 [](Scene& s) {
                     s.copyTexts({"ssh-keygen -t ed25519", "git rebase -i HEAD~3", "42"}, 2min);
                     s.model->select(Section::Clipboard);
                     // Copies the last history entry by its id written without braces.
                     s.model->copyEntry(
                         s.history.entries().back().id.toString(QUuid::WithoutBraces));
                 }),
    };
}

} // namespace orlet::gallery
