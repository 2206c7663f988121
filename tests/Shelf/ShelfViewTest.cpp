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
        view_.engine().images().addSource(QString::fromLatin1(FileIcons::sourceName),
                                          FileIcons::source());
        view_.load(QStringLiteral("Orlet.Shelf"), QStringLiteral("ShelfView"),
                   scene_.properties(dropTargeted), QSizeF(532, 142));
    }
    bool shows(const QString& text) const { return view_.itemWithText(text) != nullptr; }
    void hover(const QQuickItem* item) {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseMove(item->window(), centre.toPoint());
        view_.settle();
    }
    // A press through accessibility, as a screen reader would.
    static void press(QQuickItem* item) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        ASSERT_NE(accessible, nullptr);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }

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
    EXPECT_EQ(scene_.pruned, 1);
    EXPECT_TRUE(view_.itemsOutside().empty());
}

TEST_F(ShelfTab, ADragOverTheNotchSwitchesFromTheClipboardToTheFiles) {
    scene_.model->select(Section::Clipboard);
    show();
    EXPECT_FALSE(shows(QStringLiteral("Drop files here")));
    view_.root()->setProperty("dropTargeted", true);
    view_.settle();
    EXPECT_TRUE(scene_.model->dropTargeted());
    EXPECT_TRUE(shows(QStringLiteral("Drop files here")));
}

TEST_F(ShelfTab, FilesShowAsTilesWithTheirCountAndClear) {
    scene_.addFiles({"Report.pdf", "photo.png", "notes.txt"});
    show();
    EXPECT_TRUE(shows(QStringLiteral("Files 3")));
    for (const char* name : {"Report.pdf", "photo.png", "notes.txt"}) {
        EXPECT_TRUE(shows(QString::fromUtf8(name))) << name;
    }
    EXPECT_FALSE(shows(QStringLiteral("Drop files here")));
    view_.click(view_.itemWithText(QStringLiteral("Clear")));
    EXPECT_EQ(scene_.cleared, 1);
    EXPECT_TRUE(shows(QStringLiteral("Drop files here")));
    EXPECT_FALSE(shows(QStringLiteral("Clear")));
}

TEST_F(ShelfTab, AHoveredTilesRemoveButtonRemovesThatFile) {
    scene_.addFiles({"a.pdf", "b.pdf"});
    show();
    QQuickItem* second = view_.itemWithText(QStringLiteral("b.pdf"))->parentItem();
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
    EXPECT_EQ(scene_.removed, (QStringList{"/home/user/Downloads/b.pdf"}));
    EXPECT_FALSE(shows(QStringLiteral("b.pdf")));
    EXPECT_TRUE(shows(QStringLiteral("Files 1")));
}

TEST_F(ShelfTab, ADoubleClickOpensTheFile) {
    scene_.addFiles({"a.pdf"});
    show();
    QQuickItem* tile = view_.itemWithText(QStringLiteral("a.pdf"))->parentItem();
    const QPointF centre = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
    QTest::mouseDClick(tile->window(), Qt::LeftButton, {}, centre.toPoint());
    view_.settle();
    EXPECT_EQ(scene_.opened, (QStringList{"/home/user/Downloads/a.pdf"}));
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
    view_.click(label->parentItem());
    ASSERT_EQ(scene_.sent.size(), 1u);
    EXPECT_EQ(scene_.sent[0],
              (QStringList{"/home/user/Downloads/a.pdf", "/home/user/Downloads/b.png"}));
    EXPECT_TRUE(view_.itemsOutside().empty());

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
    view_.click(view_.itemWithText(QStringLiteral("Turn on clipboard history")));
    EXPECT_TRUE(scene_.history.isEnabled());
    EXPECT_FALSE(shows(QStringLiteral("Turn on clipboard history")));
    EXPECT_TRUE(shows(QStringLiteral("Copy some text and it shows up here")));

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
    EXPECT_EQ(scene_.pasteboard->text_, QStringLiteral("older"));
    QQuickItem* copied = view_.itemWithText(QStringLiteral("Copied"));
    ASSERT_NE(copied, nullptr);
    // On the row that now holds the copy.
    // (the row itself carries its text)
    EXPECT_EQ(copied->parentItem(), view_.itemWithText(QStringLiteral("older")));
    scene_.clock.advance(ClipboardRowModel::markTime);
    view_.settle();
    EXPECT_FALSE(shows(QStringLiteral("Copied")));

    // Screen readers copy the same way.
    press(view_.itemWithText(QStringLiteral("newer")));
    EXPECT_EQ(scene_.pasteboard->text_, QStringLiteral("newer"));
}

TEST_F(ShelfTab, ClearOnTheClipboardEmptiesTheHistoryOnly) {
    scene_.addFiles({"a.pdf"});
    scene_.copyTexts({"text"}, 1s);
    scene_.model->select(Section::Clipboard);
    show();
    view_.click(view_.itemWithText(QStringLiteral("Clear")));
    EXPECT_TRUE(scene_.history.entries().empty());
    EXPECT_EQ(scene_.cleared, 0);
    EXPECT_TRUE(shows(QStringLiteral("Copy some text and it shows up here")));
}

} // namespace
} // namespace orlet
