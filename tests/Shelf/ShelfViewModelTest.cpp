/*
 * Tests ShelfViewModel and ClipboardRowModel through ShelfTabScene. The scene supplies fake files,
 * a fake clipboard, a manual clock and recording callbacks for the store and the phone. Checks
 * cover section titles and the clear button, the switch to files during a drag, pruning on each
 * appearance, and relative time texts whose timers run only while the view is on screen. They also
 * cover the Copied mark on clipboard rows, sending to the phone, wheel scrolling and drag
 * payloads. Static helpers are tested directly, without a scene.
 */
#include "ModelEvents.h"
#include "Shelf/views/ClipboardRowModel.h"
#include "ShelfTabScene.h"
#include "TemporaryDirectory.h"

#include <QSignalSpy>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;
using Section = ShelfViewModel::Section;
using Rows = ClipboardRowModel;

class ShelfModel : public testing::Test {
protected:
    // The rows' values, top first.
    QStringList rowValues(int role) const {
        QStringList values;
        Rows* rows = scene.model->clipboardRows();
        for (int row = 0; row < rows->rowCount(); ++row) {
            values << rows->data(rows->index(row, 0), role).toString();
        }
        return values;
    }
    // The id of a clipboard row, with row 0 as the newest entry.
    QString idOf(int row) const {
        Rows* rows = scene.model->clipboardRows();
        return rows->data(rows->index(row, 0), ClipboardEntryModel::IdRole).toString();
    }

    test::ShelfTabScene scene;
};

TEST(ShelfSectionTitle, ShowsTheCountOnlyWhenThereIsSomething) {
    struct Case {
        const char* word;
        int count;
        const char* title;
    };
    // The count is added after a space only when it is above zero.
    for (const Case& c :
         {Case{"Files", 0, "Files"}, Case{"Files", 3, "Files 3"}, Case{"Clipboard", 0, "Clipboard"},
          Case{"Clipboard", 12, "Clipboard 12"}, Case{"Files", 24, "Files 24"}}) {
        EXPECT_EQ(ShelfViewModel::sectionTitle(QString::fromUtf8(c.word), c.count),
                  QString::fromUtf8(c.title))
            << c.word << " " << c.count;
    }
}

TEST_F(ShelfModel, TheHeaderCountsFollowTheShelfAndTheHistory) {
    QSignalSpy files(scene.model.get(), &ShelfViewModel::filesChanged);
    EXPECT_EQ(scene.model->filesTitle(), QStringLiteral("Files"));
    scene.addFiles({"a.pdf", "b.png", "c.txt"});
    EXPECT_EQ(scene.model->filesTitle(), QStringLiteral("Files 3"));
    // Each added file is one inserted row and one filesChanged signal.
    EXPECT_EQ(files.count(), 3);
    scene.copyTexts({"one", "two"}, 1s);
    EXPECT_EQ(scene.model->clipboardTitle(), QStringLiteral("Clipboard 2"));
    // With the history off, the clipboard title loses its count.
    scene.history.setEnabled(false);
    EXPECT_EQ(scene.model->clipboardTitle(), QStringLiteral("Clipboard"));
}

TEST_F(ShelfModel, ClearShowsOnlyForANonEmptySectionAndEmptiesThatOne) {
    QSignalSpy showsClear(scene.model.get(), &ShelfViewModel::showsClearChanged);
    EXPECT_FALSE(scene.model->showsClear());
    scene.copyTexts({"copied"}, 1s);
    // The history has something, but the files are shown.
    EXPECT_FALSE(scene.model->showsClear());
    scene.model->select(Section::Clipboard);
    EXPECT_TRUE(scene.model->showsClear());

    scene.addFiles({"a.pdf"});
    // clear empties only the section shown, the clipboard here, so the store's clear callback is
    // not called and the file stays.
    scene.model->clear();
    EXPECT_TRUE(scene.history.entries().empty());
    EXPECT_EQ(scene.cleared, 0);
    EXPECT_EQ(scene.files.rowCount(), 1);
    EXPECT_FALSE(scene.model->showsClear());

    scene.model->select(Section::Files);
    EXPECT_TRUE(scene.model->showsClear());
    scene.copyTexts({"again"}, 1s);
    scene.model->clear();
    EXPECT_EQ(scene.cleared, 1);
    // Clearing files leaves the history's one entry alone.
    EXPECT_EQ(scene.history.entries().size(), 1u);
    EXPECT_FALSE(scene.model->showsClear());
    // Four changes: selecting the clipboard, clearing it, selecting files, and clearing them.
    // Copies made while files are shown change nothing.
    EXPECT_EQ(showsClear.count(), 4);
}

TEST_F(ShelfModel, AFileDragOverTheNotchShowsTheFiles) {
    scene.model->select(Section::Clipboard);
    QSignalSpy section(scene.model.get(), &ShelfViewModel::sectionChanged);
    // Becoming a drop target while the clipboard is shown switches to files and signals once.
    scene.model->setDropTargeted(true);
    EXPECT_EQ(scene.model->section(), Section::Files);
    EXPECT_EQ(section.count(), 1);
    // The drag leaving does not go back; choosing the clipboard during a drag is allowed.
    scene.model->setDropTargeted(false);
    EXPECT_EQ(scene.model->section(), Section::Files);
    scene.model->setDropTargeted(true);
    scene.model->select(Section::Clipboard);
    EXPECT_EQ(scene.model->section(), Section::Clipboard);
}

TEST_F(ShelfModel, EachAppearanceDropsMissingFiles) {
    scene.model->appeared();
    scene.model->disappeared();
    scene.model->appeared();
    // pruned counts calls to the store's prune callback, and only appeared() makes them, twice
    // here.
    EXPECT_EQ(scene.pruned, 2);
}

TEST(ClipboardRowTime, NumericAndNarrow) {
    struct Case {
        Clock::Duration age;
        const char* text;
        Clock::Duration untilNext;
    };
    // untilNext is the time until the text changes. At 90 s the text is 1m ago and turns to 2m at
    // 120 s, 30 s later. At 30 days it is 4w ago and turns to 5w at 35 days, 5 days later. A
    // negative age reads now and turns at +60 s, which is 65 s away.
    const Case cases[] = {
        {0s, "now", 60s},
        {59s, "now", 1s},
        {60s, "1m ago", 60s},
        {90s, "1m ago", 30s},
        {59min + 59s, "59m ago", 1s},
        {1h, "1h ago", 1h},
        {23h + 59min, "23h ago", 1min},
        {24h, "1d ago", 24h},
        {6 * 24h + 1h, "6d ago", 23h},
        {7 * 24h, "1w ago", 7 * 24h},
        {30 * 24h, "4w ago", 5 * 24h},
        // The wall clock was set back past the copy.
        {-5s, "now", 65s},
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const Case& c : cases) {
        // Whole seconds, used only to label a failure.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(c.age).count();
        EXPECT_EQ(Rows::timeText(c.age, english), QString::fromUtf8(c.text)) << seconds << " s";
        EXPECT_EQ(Rows::untilNextText(c.age), c.untilNext) << seconds << " s";
    }
    // Digits as the locale writes them.
    EXPECT_EQ(Rows::timeText(3h, QLocale(QLocale::Arabic, QLocale::Egypt)),
              QString::fromUtf8("٣h ago"));
}

TEST_F(ShelfModel, RowTimesTurnWhenTheirTextChangesAndOnlyWhileOnScreen) {
    // Copied at 0 s and 30 s, so the newer "second" is the top row.
    scene.copyTexts({"first"}, 0s);
    scene.clock.advance(30s);
    scene.copyTexts({"second"}, 0s);
    scene.model->appeared();
    EXPECT_EQ(rowValues(Rows::TimeRole), (QStringList{"now", "now"}));
    QSignalSpy changed(scene.model->clipboardRows(), &QAbstractItemModel::dataChanged);
    // "first" turns a minute after its copy, "second" 30 s later.
    scene.clock.advance(29s);
    EXPECT_EQ(changed.count(), 0);
    scene.clock.advance(1s);
    // At 60 s "first", the lower row, turns to 1m ago.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(rowValues(Rows::TimeRole), (QStringList{"now", "1m ago"}));
    scene.clock.advance(30s);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(rowValues(Rows::TimeRole), (QStringList{"1m ago", "1m ago"}));

    scene.model->disappeared();
    scene.clock.advance(10min);
    EXPECT_EQ(changed.count(), 2);
    // Off screen, nothing is left scheduled on the clock.
    EXPECT_EQ(scene.clock.pendingCount(), 0u);
    // Back on screen, the rows are brought up to date at once.
    scene.model->appeared();
    // Coming back on screen gives a single dataChanged for both rows at once.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(rowValues(Rows::TimeRole), (QStringList{"11m ago", "11m ago"}));
}

TEST_F(ShelfModel, ACopiedRowReadsCopiedUntilTheMarkTimePasses) {
    scene.copyTexts({"older", "newer"}, 1min);
    scene.model->appeared();
    // idOf(1) is "older", the lower row. Copying it writes its text to the clipboard.
    scene.model->copyEntry(idOf(1));
    EXPECT_EQ(scene.pasteboard->text_, QStringLiteral("older"));
    // The copy moved to the top, once, and carries the mark.
    EXPECT_EQ(rowValues(ClipboardEntryModel::TextRole), (QStringList{"older", "newer"}));
    EXPECT_EQ(rowValues(Rows::StampRole), (QStringList{"Copied", "now"}));
    // Copied still shows at markTime - 1ms, and 1 ms later the stamp shows the age again.
    scene.clock.advance(Rows::markTime - 1ms);
    EXPECT_EQ(rowValues(Rows::StampRole).front(), QStringLiteral("Copied"));
    scene.clock.advance(1ms);
    EXPECT_EQ(rowValues(Rows::StampRole), (QStringList{"now", "now"}));

    // A second copy takes the mark; its own time counts from its own start.
    scene.model->copyEntry(idOf(0));
    scene.clock.advance(1s);
    // Two copies 1 s apart. Copied is still true at markTime - 1ms after the second copy, so its
    // timer started then, not at the first.
    scene.model->copyEntry(idOf(1));
    EXPECT_EQ(rowValues(Rows::CopiedRole), (QStringList{"true", "false"}));
    EXPECT_EQ(rowValues(ClipboardEntryModel::TextRole), (QStringList{"newer", "older"}));
    scene.clock.advance(Rows::markTime - 1ms);
    EXPECT_EQ(rowValues(Rows::CopiedRole).front(), QStringLiteral("true"));

    // An id no row has copies nothing and moves no mark.
    scene.clock.advance(1s);
    // The clipboard's write counter shows that no write happened.
    const auto writes = scene.pasteboard->count;
    scene.model->copyEntry(QStringLiteral("not-an-id"));
    EXPECT_EQ(scene.pasteboard->count, writes);
    EXPECT_EQ(rowValues(Rows::CopiedRole), (QStringList{"false", "false"}));
}

TEST_F(ShelfModel, RemovingTheCopiedRowTakesTheMarkAlong) {
    scene.copyTexts({"a", "b"}, 1s);
    scene.model->copyEntry(idOf(1));
    // Copying the lower row moved it to the top, so the mark is on row 0.
    ASSERT_EQ(scene.model->clipboardRows()->copiedId(), idOf(0));
    scene.model->removeEntry(idOf(0));
    EXPECT_EQ(rowValues(ClipboardEntryModel::TextRole), (QStringList{"b"}));
    EXPECT_TRUE(scene.model->clipboardRows()->copiedId().isEmpty());
    // Removing the marked row also cancels the mark's pending timer.
    EXPECT_EQ(scene.clock.pendingCount(), 0u);
}

TEST_F(ShelfModel, SendingToThePhoneOnlyWhileOneIsReachable) {
    scene.addFiles({"a.pdf", "b.png"});
    EXPECT_FALSE(scene.model->canSendToPhone());
    scene.model->sendAllToPhone();
    scene.model->sendFileToPhone(QUrl::fromLocalFile(QStringLiteral("/home/user/Downloads/a.pdf")));
    // Neither send reaches the phone callback while no phone is reachable.
    EXPECT_TRUE(scene.sent.empty());

    QSignalSpy available(scene.model.get(), &ShelfViewModel::canSendToPhoneChanged);
    scene.phoneReachable = true;
    scene.model->sendAvailabilityChanged();
    scene.model->sendAvailabilityChanged();
    // Availability is reported twice, but canSendToPhoneChanged fires only on an actual change.
    EXPECT_EQ(available.count(), 1);
    scene.model->sendAllToPhone();
    ASSERT_EQ(scene.sent.size(), 1u);
    EXPECT_EQ(scene.sent[0],
              (QStringList{"/home/user/Downloads/a.pdf", "/home/user/Downloads/b.png"}));
}

TEST_F(ShelfModel, FilesDroppedOnTheSendTileGoToThePhoneAndNotOnTheShelf) {
    scene.phoneReachable = true;
    scene.model->sendAvailabilityChanged();
    // The web link is filtered out, and the dropped file goes only to the phone, not onto the
    // shelf.
    scene.model->sendDroppedToPhone({QUrl::fromLocalFile(QStringLiteral("/tmp/x y#1.txt")),
                                     QUrl(QStringLiteral("https://example.org/page"))});
    ASSERT_EQ(scene.sent.size(), 1u);
    EXPECT_EQ(scene.sent[0], (QStringList{"/tmp/x y#1.txt"}));
    EXPECT_EQ(scene.files.rowCount(), 0);
    // Only web links: nothing is sent.
    scene.model->sendDroppedToPhone({QUrl(QStringLiteral("https://example.org/page"))});
    EXPECT_EQ(scene.sent.size(), 1u);
}

TEST(ShelfTiles, TheWheelScrollsWithinTheRow) {
    struct Case {
        double offset, delta, maximum, result;
    };
    // A notch of 120 moves 48 units, in the opposite direction to the delta. From 0, a delta of
    // -120 gives 48 and -15 gives 6, which is 48 × 15 / 120. The result is kept within 0 to
    // maximum, and a negative maximum gives 0.
    for (const Case& c : {
             Case{0, -120, 1000, 48},     // a notch toward the user: on to later tiles
             Case{100, 120, 1000, 52},    // a notch away: back
             Case{20, 120, 1000, 0},      // not before the first tile
             Case{990, -240, 1000, 1000}, // not past the last
             Case{0, -120, -50, 0},       // the tiles fit: nothing to scroll
             Case{0, -15, 1000, 6},       // a touchpad's small steps
         }) {
        EXPECT_DOUBLE_EQ(ShelfViewModel::scrolled(c.offset, c.delta, c.maximum), c.result)
            << c.offset << " " << c.delta << " " << c.maximum;
    }
}

TEST(ShelfDragData, ANamesBytesTravelPercentEncoded) {
    test::TemporaryDirectory directory;
    const QByteArray folder = QByteArray::fromStdString(directory.path().string());
    // A space, '#', '%', a newline and a byte that is not UTF-8.
    const QByteArray name("a b#%\n\xff.txt");
    const QByteArray path = folder + '/' + name;
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);

    // The tile's URL, made from the bytes as the store makes it.
    const QUrl url = QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
    // dragData returns both formats as strings, keyed by MIME type.
    const QVariantMap data = ShelfViewModel::dragData(url);
    const QByteArray expected =
        "file://" + folder.toPercentEncoding("/") + "/a%20b%23%25%0A%FF.txt";
    EXPECT_EQ(data.value(QStringLiteral("text/uri-list")).toString().toLatin1(), expected + "\r\n");
    EXPECT_EQ(data.value(QStringLiteral("x-special/gnome-copied-files")).toString().toLatin1(),
              "copy\n" + expected);

    // A receiver decoding the list reaches the very file.
    const QByteArray received =
        QByteArray::fromPercentEncoding(expected.mid(static_cast<qsizetype>(strlen("file://"))));
    struct stat info {};
    EXPECT_EQ(::stat(received.constData(), &info), 0);
    EXPECT_EQ(received, path);

    // Plain names as Qt makes their URL.
    EXPECT_EQ(ShelfViewModel::dragData(QUrl::fromLocalFile(QStringLiteral("/tmp/Résumé 100%.pdf")))
                  .value(QStringLiteral("text/uri-list")),
              QStringLiteral("file:///tmp/R%C3%A9sum%C3%A9%20100%25.pdf\r\n"));
    // Anything but a file drags nothing.
    EXPECT_TRUE(ShelfViewModel::dragData(QUrl(QStringLiteral("https://example.org/a"))).isEmpty());
}

} // namespace
} // namespace orlet
