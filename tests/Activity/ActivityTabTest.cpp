#include "Activity/views/ActivityRowStyle.h"
#include "Activity/views/ActivityRowsModel.h"
#include "Activity/views/ActivityTabModel.h"
#include "Activity/views/ElapsedText.h"
#include "Activity/views/StateChipStyle.h"
#include "ActivityTabScene.h"
#include "QtTestSupport.h"
#include "Style/StatColor.h"
#include "ViewHarness.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;
using Scene = test::ActivityTabScene;
using State = QmlActivityState::State;

// Takes the colour by value and returns the copy with the new alpha, so the caller's colour is
// unchanged; for example, faded(Qt::white, 0.07) is white at 7% opacity.
QColor faded(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// States QML should never send, such as -1 or 99, fall back to the WORKING label and the cpu
// colour, the same as Running.
TEST(StateChipStyle, EachStateHasItsWordAndColour) {
    const struct {
        int state;
        const char* label;
        QColor color;
    } cases[] = {
        {int(State::Running), "WORKING", StatColor::cpu()},
        {int(State::Waiting), "NEEDS YOU", StatColor::warn()},
        {int(State::Done), "DONE", StatColor::memory()},
        {int(State::Failed), "FAILED", StatColor::bad()},
        {int(State::Cancelled), "STOPPED", QColor(142, 142, 147)},
        {-1, "WORKING", StatColor::cpu()}, // a number QML should never pass
        {99, "WORKING", StatColor::cpu()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StateChipStyle::labelOf(c.state), QString::fromUtf8(c.label)) << c.state;
        EXPECT_EQ(StateChipStyle::colorOf(c.state), c.color) << c.state;
        // Every chip's background is its own text colour at alpha 0.16, so colorOf and
        // backgroundOf must change together.
        EXPECT_EQ(StateChipStyle::backgroundOf(c.state), faded(c.color, 0.16)) << c.state;
    }
}

TEST(ActivityRowStyle, WaitingRowsTakeTheItemColourFinishedOnesFadeAndOnlyAppColoursGetAMark) {
    const QColor accent(0x3b, 0x82, 0xf6);
    const QColor claude(0xE8845C);
    const struct {
        const char* name;
        State state;
        bool isActive;
        std::optional<QColor> appColor;
        ActivityRowStyle style;
    } cases[] = {
        {"running, accent",
         State::Running,
         true,
         std::nullopt,
         {faded(Qt::white, 0.07), std::nullopt, std::nullopt, 1, 1}},
        {"running, app colour",
         State::Running,
         true,
         claude,
         {faded(Qt::white, 0.07), std::nullopt, claude, 1, 1}},
        {"waiting, app colour",
         State::Waiting,
         true,
         claude,
         {faded(claude, 0.16), faded(claude, 0.6), claude, 1, 1}},
        {"waiting, accent",
         State::Waiting,
         true,
         std::nullopt,
         {faded(accent, 0.16), faded(accent, 0.6), std::nullopt, 1, 1}},
        {"done, app colour",
         State::Done,
         false,
         claude,
         {faded(Qt::white, 0.03), std::nullopt, faded(claude, 0.4), 0.5, 0.6}},
        {"failed, accent",
         State::Failed,
         false,
         std::nullopt,
         {faded(Qt::white, 0.03), std::nullopt, std::nullopt, 0.5, 0.6}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ActivityRowStyle::of(c.state, c.isActive, c.appColor, accent), c.style) << c.name;
    }
}

// The start is fixed at 1,000,000 ms and only the difference counts. It is floored to whole
// seconds, so 999 ms shows 0:00, not 0:01. At 3,600,000 ms the text gains an hour field, and a
// negative difference clamps to 0:00.
TEST(ElapsedTextFormat, WholeSecondsSinceTheStartAsATimerShowsThemNeverNegative) {
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {
        {0, "0:00"},          {999, "0:00"},          {59'999, "0:59"}, {61'000, "1:01"},
        {3'599'000, "59:59"}, {3'600'000, "1:00:00"}, {-5'000, "0:00"}, // a clock behind the start
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ElapsedText::textAt(1'000'000, 1'000'000 + c.ms), QString::fromUtf8(c.text))
            << c.ms;
    }
}

// The terminal wing carries the app colour 0xE8845C and a capsule. The bare wing has neither, so
// it shows the accent.
TEST(ActivityRows, ANewAccentOrAppColourSettingRepaintsEveryRow) {
    Scene scene;
    scene.start(Scene::terminal, "a", R"("title":"Claude Code")");
    scene.start(Scene::bare, "b", R"("title":"Sync")");
    ActivityRowsModel& rows = *scene.tab->active();
    const auto colourOf = [&](int row) {
        return rows.data(rows.index(row, 0), ActivityRowsModel::ItemColorRole).value<QColor>();
    };
    const auto capsuleOf = [&](int row) {
        return rows.data(rows.index(row, 0), ActivityRowsModel::HasCapsuleRole).toBool();
    };
    EXPECT_EQ(colourOf(0), QColor(0xE8845C));
    EXPECT_TRUE(capsuleOf(0));
    EXPECT_FALSE(capsuleOf(1));

    // The test expects one dataChanged signal that spans rows 0 to 1, not one signal per row; the
    // first two arguments are the top-left and bottom-right indexes.
    QSignalSpy repainted(&rows, &QAbstractItemModel::dataChanged);
    scene.appearance->setAccentID(QStringLiteral("green"));
    ASSERT_EQ(repainted.size(), 1);
    EXPECT_EQ(repainted[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(repainted[0][1].value<QModelIndex>().row(), 1);
    EXPECT_EQ(colourOf(1), QColor(52, 211, 153));

    // With app colours off, row 0 falls back to the accent and loses its capsule, and the change
    // counts as a second repaint.
    scene.appearance->setAppColors(false);
    EXPECT_EQ(repainted.size(), 2);
    EXPECT_EQ(colourOf(0), QColor(52, 211, 153));
    EXPECT_FALSE(capsuleOf(0));
}

// Every item drawn under `root`, delegates included.
std::vector<QQuickItem*> itemsUnder(QQuickItem* root) {
    // Walks the tree depth-first with an explicit stack and includes the root itself. The order is
    // not screen order, so callers that need order sort by position.
    std::vector<QQuickItem*> found;
    std::vector<QQuickItem*> todo{root};
    while (!todo.empty()) {
        QQuickItem* item = todo.back();
        todo.pop_back();
        found.push_back(item);
        for (QQuickItem* child : item->childItems()) {
            todo.push_back(child);
        }
    }
    return found;
}

// Matches on a class-name prefix because Qt gives QML-defined types generated class names with a
// suffix.
bool isA(const QQuickItem* item, const char* type) {
    return QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String(type));
}

// The tab on screen, as wide as the open notch's content.
class ActivityTab : public testing::Test {
protected:
    // The row-width check below relies on this width.
    static constexpr QSizeF size{532, 142};

    void show() {
        // The icon source is registered under "app" before loading, so app icon URLs resolve while
        // the view is first built.
        view_.engine().images().addSource(QStringLiteral("app"), scene_.icons.source());
        ASSERT_NE(view_.load(QStringLiteral("Orlet.Activity"), QStringLiteral("ActivityTabView"),
                             scene_.tabProperties(), size),
                  nullptr);
    }
    // The shown rows, top to bottom, by their titles.
    QStringList rowTitles() const {
        // Pairs sort by top edge first, which puts titles in visual order. Rows that are not shown
        // are skipped.
        std::vector<std::pair<double, QString>> rows;
        for (QQuickItem* item : itemsUnder(view_.root())) {
            if (isA(item, "ActivityRow") && test::isShown(item)) {
                rows.emplace_back(view_.rectOf(item).top(), item->property("title").toString());
            }
        }
        std::sort(rows.begin(), rows.end());
        QStringList titles;
        for (const auto& row : rows) {
            titles.append(row.second);
        }
        return titles;
    }
    // Visibility is ignored here. The first match in traversal order wins, and nullptr means no
    // such row.
    QQuickItem* rowTitled(const QString& title) const {
        for (QQuickItem* item : itemsUnder(view_.root())) {
            if (isA(item, "ActivityRow") && item->property("title").toString() == title) {
                return item;
            }
        }
        return nullptr;
    }
    // The shown child of `row` whose "text" is `text`.
    QQuickItem* textIn(QQuickItem* row, const QString& text) const {
        for (QQuickItem* item : view_.itemsWithText(text)) {
            // Climbs parent links from each item with that text. An item counts only if `row` is
            // one of its ancestors, so the same text in another row is never returned.
            for (QQuickItem* up = item; up != nullptr; up = up->parentItem()) {
                if (up == row) {
                    return item;
                }
            }
        }
        return nullptr;
    }

    Scene scene_;
    test::ViewHarness view_;
};

TEST_F(ActivityTab, WithNothingToShowThePlaceholderSaysWhetherTheAPIListens) {
    const QString listening = QStringLiteral("Connected apps and agents show their progress here.");
    const QString stopped = QStringLiteral("Orlet's API isn't running.");
    show();
    EXPECT_NE(view_.symbol(QStringLiteral("bolt.horizontal.circle")), nullptr);
    EXPECT_EQ(view_.visibleTexts(), (QStringList{QStringLiteral("No activity"), listening}));
    // Stopping the center changes the placeholder's second line. settle() lets the view take up
    // the change before texts are read.
    scene_.center->stop();
    view_.settle();
    EXPECT_EQ(view_.visibleTexts(), (QStringList{QStringLiteral("No activity"), stopped}));

    // Anything to show, running or finished, replaces it.
    scene_.center->start();
    scene_.start(Scene::terminal, "a", R"("title":"Build")");
    // The activity is ended at once, showing that a finished row also replaces the placeholder.
    scene_.end(Scene::terminal, "a");
    view_.settle();
    EXPECT_EQ(view_.itemWithText(QStringLiteral("No activity")), nullptr);
    EXPECT_EQ(rowTitles(), QStringList{QStringLiteral("Build")});
}

TEST_F(ActivityTab, RunningRowsComeFirstInStartOrderThenFinishedOnesNewestFirst) {
    // Old ends after Older, so among finished rows Old comes first. First and Second run in start
    // order, and the waiting row counts as running. That gives First, Second, Old, Older.
    scene_.start(Scene::terminal, "old", R"("title":"Old")");
    scene_.start(Scene::editor, "older", R"("title":"Older")");
    scene_.end(Scene::editor, "older");
    scene_.end(Scene::terminal, "old");
    scene_.start(Scene::editor, "first", R"("title":"First")");
    scene_.start(Scene::bare, "second", R"("title":"Second","state":"waiting")");
    show();
    EXPECT_EQ(rowTitles(), (QStringList{QStringLiteral("First"), QStringLiteral("Second"),
                                        QStringLiteral("Old"), QStringLiteral("Older")}));
    // Five points apart; too many to fit scroll, never spilling out of the tab.
    const QRectF first = view_.rectOf(rowTitled(QStringLiteral("First")));
    const QRectF second = view_.rectOf(rowTitled(QStringLiteral("Second")));
    // The gap is measured between the bottom of one row and the top of the next.
    EXPECT_DOUBLE_EQ(second.top() - first.bottom(), 5);
    EXPECT_DOUBLE_EQ(first.width(), size.width());
}

TEST_F(ActivityTab, ARowShowsItsStateItsMiddleTruncatedDetailAndAProgressBarOfAtMost260) {
    // 200 characters make the detail much wider than the tab, so it must be elided in the middle,
    // and its right edge must stay within 532.
    const std::string longStep(200, 'x');
    scene_.start(Scene::terminal, "a",
                 R"("title":"Claude Code","subtitle":"orlet","progress":0.5,"step":"edit )" +
                     longStep + R"( done")");
    scene_.start(Scene::bare, "b", R"("title":"Sync")");
    show();
    QQuickItem* claude = rowTitled(QStringLiteral("Claude Code"));
    ASSERT_NE(claude, nullptr);
    EXPECT_NE(textIn(claude, QStringLiteral("orlet")), nullptr);
    EXPECT_NE(textIn(claude, QStringLiteral("WORKING")), nullptr);
    QQuickItem* detail =
        textIn(claude, QStringLiteral("edit ") + QString::fromStdString(longStep) + " done");
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->property("truncated").toBool());
    EXPECT_EQ(detail->property("elide").toInt(), int(Qt::ElideMiddle));
    EXPECT_LE(view_.rectOf(detail).right(), size.width());

    QQuickItem* bar = nullptr;
    // Keeps the last shown LevelBar found under the row. The bar is capped at width 260 and takes
    // the terminal's app colour.
    for (QQuickItem* item : itemsUnder(claude)) {
        if (isA(item, "LevelBar") && test::isShown(item)) {
            bar = item;
        }
    }
    ASSERT_NE(bar, nullptr);
    EXPECT_DOUBLE_EQ(bar->width(), 260);
    EXPECT_EQ(bar->property("color").value<QColor>(), QColor(0xE8845C));

    // Without progress, no bar; the detail is the application's name.
    QQuickItem* sync = rowTitled(QStringLiteral("Sync"));
    // Without a step, the detail line falls back to the app's name, and any LevelBar in the row is
    // hidden.
    EXPECT_NE(textIn(sync, QStringLiteral("Bare")), nullptr);
    for (QQuickItem* item : itemsUnder(sync)) {
        if (isA(item, "LevelBar")) {
            EXPECT_FALSE(test::isShown(item));
        }
    }
}

TEST_F(ActivityTab, TheElapsedTimeTurnsOnceAMinuteAndOnlyWhileShown) {
    // The activity starts 10 s past a wall-clock minute. The beat turns on minute boundaries, so
    // the first turn comes after 50 s of running (0:50), not 60.
    scene_.clock.advance(10s);
    scene_.start(Scene::terminal, "a", R"("title":"Build")");
    show();
    // One running row with an elapsed text means one watcher on the beat.
    EXPECT_EQ(scene_.tab->elapsedBeat().watcherCount(), 1);
    EXPECT_NE(view_.itemWithText(QStringLiteral("0:00")), nullptr);
    // The beat turns with the wall clock's minutes: the first at 50 s of running.
    scene_.clock.advance(49s);
    view_.settle();
    EXPECT_NE(view_.itemWithText(QStringLiteral("0:00")), nullptr);
    scene_.clock.advance(1s);
    view_.settle();
    EXPECT_NE(view_.itemWithText(QStringLiteral("0:50")), nullptr);
    // The next boundary is at 120 s on the wall clock, which is 110 s of running, so 0:50 holds
    // until then and becomes 1:50.
    scene_.clock.advance(59s);
    view_.settle();
    EXPECT_NE(view_.itemWithText(QStringLiteral("0:50")), nullptr);
    scene_.clock.advance(1s);
    view_.settle();
    EXPECT_NE(view_.itemWithText(QStringLiteral("1:50")), nullptr);

    // Hidden, nothing ticks; shown again, it catches up at once.
    view_.root()->setVisible(false);
    view_.settle();
    // Once hidden, the beat stops running.
    EXPECT_FALSE(scene_.tab->elapsedBeat().isRunning());
    scene_.clock.advance(10min);
    // 10 minutes later, showing the view again refreshes the text at once: 710 s shows 11:50.
    view_.root()->setVisible(true);
    view_.settle();
    EXPECT_NE(view_.itemWithText(QStringLiteral("11:50")), nullptr);
}

TEST_F(ActivityTab, AFinishedRowKeepsItsRunTimeAndItsDismissButtonRemovesOnlyThatRow) {
    scene_.start(Scene::terminal, "a", R"("title":"Tests")");
    scene_.start(Scene::editor, "b", R"("title":"Lint")");
    // Both ran for 200 s. The run time 3m 20s stays fixed after the hour that follows, and
    // "result":"failed" turns Lint's chip to FAILED.
    scene_.clock.advance(200s);
    scene_.end(Scene::terminal, "a", R"("message":"All green")");
    scene_.end(Scene::editor, "b", R"("result":"failed")");
    scene_.clock.advance(1h);
    show();
    QQuickItem* tests = rowTitled(QStringLiteral("Tests"));
    ASSERT_NE(tests, nullptr);
    EXPECT_NE(textIn(tests, QStringLiteral("3m 20s")), nullptr); // never given progress
    EXPECT_NE(textIn(tests, QStringLiteral("All green")), nullptr);
    EXPECT_NE(textIn(tests, QStringLiteral("DONE")), nullptr);
    EXPECT_NE(textIn(rowTitled(QStringLiteral("Lint")), QStringLiteral("FAILED")), nullptr);
    // Finished rows show a fixed run time, so none of them watches the beat.
    EXPECT_EQ(scene_.tab->elapsedBeat().watcherCount(), 0); // finished rows show no clock

    QQuickItem* dismiss = nullptr;
    for (QQuickItem* item : itemsUnder(tests)) {
        // The button is found by objectName "dismiss". Only rows under `tests` are searched, so
        // Lint's button is never picked.
        if (item->objectName() == QLatin1String("dismiss")) {
            dismiss = item;
        }
    }
    ASSERT_NE(dismiss, nullptr);
    view_.click(dismiss);
    view_.settle();
    EXPECT_EQ(rowTitles(), QStringList{QStringLiteral("Lint")});
    // recent() dropping to one shows that dismissing removes the activity from the center, not
    // just from the view.
    EXPECT_EQ(scene_.center->recent().size(), 1u);
}

TEST_F(ActivityTab, ActionButtonsShowOnlyForPersistentConnectionsAndAClickTellsThatConnection) {
    const std::string actions =
        R"("actions":[{"id":"allow","title":"Allow"},{"id":"deny","title":"Deny"}])";
    // Loose comes from the bare wing, which never sent a persistent hello, so its actions get no
    // buttons.
    scene_.start(Scene::bare, "loose", R"("title":"Loose","state":"waiting",)" + actions);
    scene_.helloPersistent(Scene::terminal);
    scene_.start(Scene::terminal, "bound", R"("title":"Bound","state":"waiting",)" + actions);
    show();
    EXPECT_EQ(textIn(rowTitled(QStringLiteral("Loose")), QStringLiteral("Allow")), nullptr);
    QQuickItem* bound = rowTitled(QStringLiteral("Bound"));
    QQuickItem* deny = textIn(bound, QStringLiteral("Deny"));
    ASSERT_NE(deny, nullptr);
    ASSERT_NE(textIn(bound, QStringLiteral("Allow")), nullptr);

    // Earlier messages, such as the hello, are cleared so that only the click's message is
    // counted.
    scene_.sent.clear();
    view_.click(deny);
    view_.settle();
    ASSERT_EQ(scene_.sent.size(), 1u);
    EXPECT_EQ(scene_.sent[0].first, scene_.connectionOf(Scene::terminal));
    // The message sent carries the type "action", the activity's id and the chosen action's id. It
    // goes only to the terminal's connection.
    ActivityMessage expected("action");
    expected.activity = "bound";
    expected.action = "deny";
    EXPECT_EQ(scene_.sent[0].second, expected);

    // An activity without a connection, or none at all, hears nothing.
    scene_.tab->act(QStringLiteral("org.example.Bare/loose"), QStringLiteral("allow"));
    scene_.tab->act(QStringLiteral("org.example.Terminal/gone"), QStringLiteral("allow"));
    EXPECT_EQ(scene_.sent.size(), 1u);

    // With the server gone the click goes nowhere.
    scene_.center->stop();
    view_.click(deny);
    view_.settle();
    EXPECT_EQ(scene_.sent.size(), 1u);
}

} // namespace
} // namespace orlet
