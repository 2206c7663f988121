/*
 * Drives the welcome window's widgets with real key presses and clicks. The tests check that
 * Return moves forward whatever has the focus, and that the last page's button or a close hides
 * the window without destroying it. Showing it again returns to the same page. A first run stops
 * later windows from even being built, and the page buttons reach the settings callback. window()
 * stays null until something builds the view.
 */
#include "Welcome/views/WelcomeWindow.h"

#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "QtTestSupport.h"
#include "TemporaryDirectory.h"
#include "Welcome/views/WelcomeView.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace orlet {
namespace {

class WelcomeWindowTest : public ::testing::Test {
protected:
    QString file() const { return QString::fromStdString((directory_.path() / "d.json").string()); }

    // Return where the user would press it: on whatever has the focus in the window.
    void pressReturn(WelcomeView& view) {
        // Falls back to the view itself when nothing inside it has the focus.
        QWidget* target = view.focusWidget() != nullptr ? view.focusWidget() : &view;
        QTest::keyClick(target, Qt::Key_Return);
    }

    bool shows(const WelcomeView& view, const QString& text) const {
        for (const QLabel* label : view.findChildren<QLabel*>()) {
            // Only labels visible relative to the view count, so headings on pages not shown do
            // not match.
            if (label->text() == text && label->isVisibleTo(&view)) {
                return true;
            }
        }
        return false;
    }

    test::TemporaryDirectory directory_;
    ManualClock clock_;
    DefaultsStore defaults_{file(), clock_};
    int settingsRequests_ = 0;
    // The callback counts settings requests for ButtonsOnThePagesReachTheSettingsWindow.
    WelcomeWindow welcome_{{defaults_, nullptr, [this] { ++settingsRequests_; }}};
};

TEST_F(WelcomeWindowTest, ReturnWalksToTheLastPageAndStartUsingOrletHidesTheWindow) {
    welcome_.show();
    WelcomeView* view = welcome_.window();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), QSize(520, 470));
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(view->backButton()->isVisible());
    EXPECT_TRUE(view->forwardButton()->isDefault());
    EXPECT_TRUE(shows(*view, QStringLiteral("Welcome to Orlet")));

    pressReturn(*view);
    EXPECT_TRUE(shows(*view, QStringLiteral("Everything else is optional")));
    // With the focus on "Back", Return still goes forward.
    view->backButton()->setFocus();
    // The focus is on Back, yet Return moves from page 1 to page 2, because the forward button
    // stays the default.
    QTest::keyClick(view->backButton(), Qt::Key_Return);
    EXPECT_EQ(welcome_.model().page(), 2);
    EXPECT_EQ(view->forwardButton()->text(), QStringLiteral("Start Using Orlet"));
    EXPECT_TRUE(view->backButton()->isVisible());
    EXPECT_TRUE(shows(*view, QStringLiteral("Connect your AI tools")));

    pressReturn(*view);
    EXPECT_FALSE(view->isVisible());
    // The same pointer after hiding shows the view was kept, so a later show reuses it.
    EXPECT_EQ(welcome_.window(), view) << "hidden, not destroyed";
}

TEST_F(WelcomeWindowTest, ClosingHidesAndShowBringsBackTheSamePage) {
    welcome_.show();
    WelcomeView* view = welcome_.window();
    view->forwardButton()->click();
    // close() returns true, meaning the close was accepted, but the window is only hidden and
    // keeps page 1.
    ASSERT_TRUE(view->close());
    EXPECT_FALSE(view->isVisible());

    welcome_.show();
    EXPECT_EQ(welcome_.window(), view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(welcome_.model().page(), 1);
    EXPECT_TRUE(view->backButton()->isVisible());
    EXPECT_TRUE(shows(*view, QStringLiteral("Everything else is optional")));
}

TEST_F(WelcomeWindowTest, FirstRunShowsOnceAndLaterWindowsStayHidden) {
    welcome_.showIfFirstRun();
    ASSERT_NE(welcome_.window(), nullptr);
    EXPECT_TRUE(welcome_.window()->isVisible());

    // A second window over the same defaults finds the flag the first one claimed, so
    // showIfFirstRun builds nothing; show() builds and shows it anyway.
    WelcomeWindow nextStart({defaults_, nullptr, {}});
    nextStart.showIfFirstRun();
    EXPECT_EQ(nextStart.window(), nullptr) << "not even built";
    nextStart.show();
    EXPECT_TRUE(nextStart.window()->isVisible()) << "an explicit show still shows it";
}

TEST_F(WelcomeWindowTest, ButtonsOnThePagesReachTheSettingsWindow) {
    welcome_.show();
    WelcomeView* view = welcome_.window();
    // Finds a button by its text among all push buttons, including those on pages not shown, which
    // click() presses without moving the walk.
    const auto button = [&](const QString& title) -> QPushButton* {
        for (QPushButton* candidate : view->findChildren<QPushButton*>()) {
            if (candidate->text() == title) {
                return candidate;
            }
        }
        return nullptr;
    };
    ASSERT_NE(button(QStringLiteral("Add Calendars")), nullptr);
    button(QStringLiteral("Add Calendars"))->click();
    ASSERT_NE(button(QStringLiteral("Open Connections")), nullptr);
    button(QStringLiteral("Open Connections"))->click();
    // Each button made one request, and the last pane written is "connections".
    EXPECT_EQ(settingsRequests_, 2);
    EXPECT_EQ(defaults_.string(QStringLiteral("settings.pane")), QStringLiteral("connections"));
    EXPECT_TRUE(view->isVisible()) << "the welcome window stays open";
}

} // namespace
} // namespace orlet
