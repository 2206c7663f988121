/*
 * Tests for the shelf tab's QML view, driven through a ViewHarness with a ShelfTabScene as its
 * model and recorder. Each test first stages the scene (files, clipboard copies, selected
 * section), then calls show() to load the view. It then acts on the view by mouse, hover or
 * accessibility press, settling or advancing the harness so bindings and animations catch up. It
 * checks both the texts the view shows and what the scene recorded: clears, removals, opens,
 * menus, sends and drags. The scene's model can also be driven directly to reach states a click
 * cannot, such as a repeated drag report or a menu outliving the model.
 */
#include "Shelf/views/FileIcons.h"
#include "ShelfTabScene.h"
#include "ViewHarness.h"

#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;
using Section = ShelfViewModel::Section;

// The shelf tab on screen, at the open notch's content size.
class ShelfTab : public testing::Test {
protected:
    void show(bool dropTargeted = false) {
        // The icon source is registered before load so tile images can resolve through it from the
        // first frame; dropTargeted only changes the properties the scene hands to the view.
        view_.engine().images().addSource(QString::fromLatin1(FileIcons::sourceName),
                                          FileIcons::source());
        view_.load(QStringLiteral("Orlet.Shelf"), QStringLiteral("ShelfView"),
                   scene_.properties(dropTargeted), QSizeF(532, 142));
    }
    // True when the harness finds an item with exactly this text; a header such as "Files 3" is
    // matched as one whole string.
    bool shows(const QString& text) const { return view_.itemWithText(text) != nullptr; }
    void hover(const QQuickItem* item) {
        // Hover moves the pointer to the item's centre in scene coordinates and settles, so
        // hover-bound state such as a tile's remove button has updated before the caller looks.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseMove(item->window(), centre.toPoint());
        view_.settle();
    }
    // A press through accessibility, as a screen reader would.
    static void press(QQuickItem* item) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        // Being a gtest fatal assertion inside a void helper, a failure returns only from press,
        // not from the calling test.
        ASSERT_NE(accessible, nullptr);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }

    // Declared before view_, so the scene is built first and destroyed after the view that uses
    // its properties.
    test::ShelfTabScene scene_;
    test::ViewHarness view_;
};

TEST_F(ShelfTab, AnEmptyShelfSaysWhereToDropAndOffersNoClear) {
    show();
    EXPECT_TRUE(shows(QStringLiteral("Files")));
    EXPECT_TRUE(shows(QStringLiteral("Clipboard")));
    EXPECT_TRUE(shows(QStringLiteral("Drop files here")));
    EXPECT_NE(view_.symbol(QStringLiteral("tray.and.arrow.down")), nullptr);
    EXPECT_FALSE(shows(QStringLiteral("Clear")));
    // One load of the view is expected to prune the scene exactly once.
    EXPECT_EQ(scene_.pruned, 1);
    // itemsOutside() being empty means nothing is laid out beyond the 532 by 142 content size.
    EXPECT_TRUE(view_.itemsOutside().empty());
}

TEST_F(ShelfTab, ADragOverTheNotchSwitchesFromTheClipboardToTheFiles) {
    scene_.model->select(Section::Clipboard);
    show();
    EXPECT_FALSE(shows(QStringLiteral("Drop files here")));
    // The drop flag is set on the view's root, and the next check shows it reaching the model.
    view_.root()->setProperty("dropTargeted", true);
    view_.settle();
    EXPECT_TRUE(scene_.model->dropTargeted());
    // The sections cross-fade on the tab spring: both show for a moment, then only the files.
    view_.advance(std::chrono::milliseconds(32));
    EXPECT_TRUE(shows(QStringLiteral("Drop files here")));
    EXPECT_TRUE(shows(QStringLiteral("Turn on clipboard history")));
    view_.advance(std::chrono::milliseconds(1500));
    EXPECT_TRUE(shows(QStringLiteral("Drop files here")));
    EXPECT_FALSE(shows(QStringLiteral("Turn on clipboard history")));
}

TEST_F(ShelfTab, FilesShowAsTilesWithTheirCountAndClear) {
    scene_.addFiles({"Report.pdf", "photo.png", "notes.txt"});
    show();
    EXPECT_TRUE(shows(QStringLiteral("Files 3")));
    for (const char* name : {"Report.pdf", "photo.png", "notes.txt"}) {
        EXPECT_TRUE(shows(QString::fromUtf8(name))) << name;
    }
    EXPECT_FALSE(shows(QStringLiteral("Drop files here")));
    // Clearing calls the scene once and the view falls back to its empty state without the Clear
    // button.
    view_.click(view_.itemWithText(QStringLiteral("Clear")));
    EXPECT_EQ(scene_.cleared, 1);
    EXPECT_TRUE(shows(QStringLiteral("Drop files here")));
    EXPECT_FALSE(shows(QStringLiteral("Clear")));
}

TEST_F(ShelfTab, AHoveredTilesRemoveButtonRemovesThatFile) {
    scene_.addFiles({"a.pdf", "b.pdf"});
    show();
    // The label's parent is the tile itself, which owns its own remove button.
    QQuickItem* second = view_.itemWithText(QStringLiteral("b.pdf"))->parentItem();
    // itemNamed finds just one removeButton, so before hover it checks a hidden one; after hover
    // the search stays inside the second tile's children to get that tile's button.
    EXPECT_EQ(view_.itemNamed(QStringLiteral("removeButton"))->isVisible(), false);
    hover(second);
    QQuickItem* remove = nullptr;
    for (QQuickItem* child : second->childItems()) {
        if (child->objectName() == QStringLiteral("removeButton")) {
            remove = child;
        }
    }
    ASSERT_NE(remove, nullptr);
    ASSERT_TRUE(test::isShown(remove));
    view_.click(remove);
    // The scene roots added names under /home/user/Downloads, so removal reports the full path.
    EXPECT_EQ(scene_.removed, (QStringList{"/home/user/Downloads/b.pdf"}));
    EXPECT_FALSE(shows(QStringLiteral("b.pdf")));
    EXPECT_TRUE(shows(QStringLiteral("Files 1")));
}

TEST_F(ShelfTab, ADoubleClickOpensTheFile) {
    scene_.addFiles({"a.pdf"});
    show();
    QQuickItem* tile = view_.itemWithText(QStringLiteral("a.pdf"))->parentItem();
    const QPointF centre = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
    // A real double click at the tile's centre, through the window, not a direct call.
    QTest::mouseDClick(tile->window(), Qt::LeftButton, {}, centre.toPoint());
    view_.settle();
    EXPECT_EQ(scene_.opened, (QStringList{"/home/user/Downloads/a.pdf"}));
}

TEST_F(ShelfTab, ARightClickOffersTheTilesMenuWhoseEntriesActOnThatFile) {
    scene_.addFiles({"a.pdf", "b.png"});
    show();
    // Each right click goes through the window at the tile's centre and should add exactly one
    // menu to scene_.menus.
    const auto rightClick = [this](const QString& name) {
        QQuickItem* tile = view_.itemWithText(name)->parentItem();
        const QPointF centre = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
        QTest::mouseClick(tile->window(), Qt::RightButton, {}, centre.toPoint());
        view_.settle();
    };
    rightClick(QStringLiteral("b.png"));
    ASSERT_EQ(scene_.menus.size(), 1u);
    EXPECT_EQ(outline(scene_.menus[0]),
              (QStringList{"Open", "Show in Folder", "-", "Remove from Shelf"}));
    EXPECT_TRUE(scene_.opened.isEmpty()); // a right click is not a click

    scene_.phoneReachable = true;
    // Availability is re-read only when the model is told it changed, so setting phoneReachable
    // alone is not enough.
    scene_.model->sendAvailabilityChanged();
    view_.settle();
    rightClick(QStringLiteral("b.png"));
    ASSERT_EQ(scene_.menus.size(), 2u);
    const Menu& menu = scene_.menus[1];
    EXPECT_EQ(outline(menu),
              (QStringList{"Open", "Show in Folder", "Send to Phone", "-", "Remove from Shelf"}));
    const QString path = QStringLiteral("/home/user/Downloads/b.png");
    EXPECT_TRUE(trigger(menu, {"Open"}));
    EXPECT_TRUE(trigger(menu, {"Show in Folder"}));
    EXPECT_TRUE(trigger(menu, {"Send to Phone"}));
    // Each entry acts on b.png alone: one open, one reveal, one send of a single path, one
    // removal; a.pdf stays.
    EXPECT_TRUE(trigger(menu, {"Remove from Shelf"}));
    EXPECT_EQ(scene_.opened, QStringList{path});
    EXPECT_EQ(scene_.shown, QStringList{path});
    ASSERT_EQ(scene_.sent.size(), 1u);
    EXPECT_EQ(scene_.sent[0], QStringList{path});
    EXPECT_EQ(scene_.removed, QStringList{path});
    EXPECT_FALSE(shows(QStringLiteral("b.png")));
    EXPECT_TRUE(shows(QStringLiteral("a.pdf")));

    // A menu chosen from after the tab went away does nothing.
    const Menu late = scene_.model->tileMenu(QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf")));
    scene_.model.reset();
    EXPECT_TRUE(trigger(late, {"Open"}));
    EXPECT_EQ(scene_.opened, QStringList{path});
}

TEST_F(ShelfTab, ADragOutHoldsTheNotchOnceUntilItEnds) {
    // The tile reports both ends of its drag; a repeated report changes nothing.
    scene_.model->dragOutStarted();
    scene_.model->dragOutStarted();
    EXPECT_TRUE(scene_.model->isDraggingOut());
    scene_.model->dragOutFinished();
    scene_.model->dragOutFinished();
    EXPECT_FALSE(scene_.model->isDraggingOut());
    // drags records only changes of state, so two starts and two finishes yield just true then
    // false.
    EXPECT_EQ(scene_.drags, (std::vector<bool>{true, false}));
}

TEST_F(ShelfTab, TheSendTileShowsOnlyWithAReachablePhoneAndSendsEveryFileOnce) {
    scene_.addFiles({"a.pdf", "b.png"});
    show();
    EXPECT_FALSE(shows(QStringLiteral("Send to Phone")));
    scene_.phoneReachable = true;
    scene_.model->sendAvailabilityChanged();
    view_.settle();
    QQuickItem* label = view_.itemWithText(QStringLiteral("Send to Phone"));
    ASSERT_NE(label, nullptr);
    EXPECT_NE(view_.symbol(QStringLiteral("dot.radiowaves.left.and.right")), nullptr);
    // One click sends every file in a single call, in the order they were added.
    view_.click(label->parentItem());
    ASSERT_EQ(scene_.sent.size(), 1u);
    EXPECT_EQ(scene_.sent[0],
              (QStringList{"/home/user/Downloads/a.pdf", "/home/user/Downloads/b.png"}));
    EXPECT_TRUE(view_.itemsOutside().empty());

    // Losing the phone hides the tile again after the next availability notice.
    scene_.phoneReachable = false;
    scene_.model->sendAvailabilityChanged();
    view_.settle();
    EXPECT_FALSE(shows(QStringLiteral("Send to Phone")));
}

TEST_F(ShelfTab, TheClipboardOffersToTurnOnThenHintsThenListsCopies) {
    scene_.model->select(Section::Clipboard);
    show();
    EXPECT_TRUE(shows(QStringLiteral("Keep the last 25 things you copy, in memory only.")));
    EXPECT_TRUE(shows(QStringLiteral("Password-manager copies are skipped.")));
    // History starts off; turning it on swaps the offer for the empty-history hint.
    view_.click(view_.itemWithText(QStringLiteral("Turn on clipboard history")));
    EXPECT_TRUE(scene_.history.isEnabled());
    EXPECT_FALSE(shows(QStringLiteral("Turn on clipboard history")));
    EXPECT_TRUE(shows(QStringLiteral("Copy some text and it shows up here")));

    // The two copies are spaced two minutes apart, so the first reads "2m ago" and the second
    // "now"; the second's newline is shown as a space.
    scene_.copyTexts({"ssh-keygen -t ed25519", "first line\nsecond line"}, 2min);
    view_.settle();
    EXPECT_FALSE(shows(QStringLiteral("Copy some text and it shows up here")));
    EXPECT_TRUE(shows(QStringLiteral("Clipboard 2")));
    EXPECT_TRUE(shows(QStringLiteral("ssh-keygen -t ed25519")));
    EXPECT_TRUE(shows(QStringLiteral("first line second line")));
    EXPECT_TRUE(shows(QStringLiteral("2m ago")));
    EXPECT_TRUE(shows(QStringLiteral("now")));
    EXPECT_TRUE(view_.itemsOutside().empty());
}

TEST_F(ShelfTab, AClickOnARowCopiesItBackAndMarksItCopied) {
    scene_.copyTexts({"older", "newer"}, 1min);
    scene_.model->select(Section::Clipboard);
    show();
    view_.click(view_.itemWithText(QStringLiteral("older")));
    // The click puts the row's text on the fake pasteboard.
    EXPECT_EQ(scene_.pasteboard->text_, QStringLiteral("older"));
    QQuickItem* copied = view_.itemWithText(QStringLiteral("Copied"));
    ASSERT_NE(copied, nullptr);
    // On the row that now holds the copy.
    // (the row itself carries its text)
    EXPECT_EQ(copied->parentItem(), view_.itemWithText(QStringLiteral("older")));
    // After ClipboardRowModel::markTime on the scene's clock the Copied mark goes away.
    scene_.clock.advance(ClipboardRowModel::markTime);
    view_.settle();
    EXPECT_FALSE(shows(QStringLiteral("Copied")));

    // Screen readers copy the same way.
    press(view_.itemWithText(QStringLiteral("newer")));
    EXPECT_EQ(scene_.pasteboard->text_, QStringLiteral("newer"));
}

TEST_F(ShelfTab, ARowsMenuCopiesOrRemovesThatEntry) {
    scene_.copyTexts({"older", "newer"}, 1min);
    scene_.model->select(Section::Clipboard);
    show();
    QQuickItem* row = view_.itemWithText(QStringLiteral("older"));
    const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
    QTest::mouseClick(row->window(), Qt::RightButton, {}, centre.toPoint());
    view_.settle();
    ASSERT_EQ(scene_.menus.size(), 1u);
    EXPECT_EQ(outline(scene_.menus[0]), (QStringList{"Copy", "Remove"}));
    // The pasteboard is checked right after the right click to show it copied nothing.
    EXPECT_NE(scene_.pasteboard->text_, QStringLiteral("older")); // a right click copies nothing

    EXPECT_TRUE(trigger(scene_.menus[0], {"Copy"}));
    view_.settle();
    EXPECT_EQ(scene_.pasteboard->text_, QStringLiteral("older"));
    EXPECT_TRUE(shows(QStringLiteral("Copied")));

    // The grab forces layout, so "newer" is hit at its new position under the recopied "older".
    view_.grab(); // lays the rows out again: the copy came back on top
    QQuickItem* newer = view_.itemWithText(QStringLiteral("newer"));
    const QPointF at = newer->mapToScene(QPointF(newer->width() / 2, newer->height() / 2));
    QTest::mouseClick(newer->window(), Qt::RightButton, {}, at.toPoint());
    view_.settle();
    ASSERT_EQ(scene_.menus.size(), 2u);
    EXPECT_TRUE(trigger(scene_.menus[1], {"Remove"}));
    view_.settle();
    EXPECT_FALSE(shows(QStringLiteral("newer")));
    EXPECT_TRUE(shows(QStringLiteral("older")));
}

TEST_F(ShelfTab, ClearOnTheClipboardEmptiesTheHistoryOnly) {
    scene_.addFiles({"a.pdf"});
    scene_.copyTexts({"text"}, 1s);
    scene_.model->select(Section::Clipboard);
    show();
    // With the clipboard section selected, Clear empties the history and leaves the file shelf's
    // clear counter at zero.
    view_.click(view_.itemWithText(QStringLiteral("Clear")));
    EXPECT_TRUE(scene_.history.entries().empty());
    EXPECT_EQ(scene_.cleared, 0);
    EXPECT_TRUE(shows(QStringLiteral("Copy some text and it shows up here")));
}

} // namespace
} // namespace orlet
