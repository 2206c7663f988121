/*
 * Drives the real approval dialog, built on a ViewEngine and run under Qt's test harness, and
 * finds its window by scanning the application's visible top-level QQuickViews rather than by
 * asking the dialog. The tests check that asks made back to back are shown one at a time in the
 * order they came. Return allows, while Escape or closing the window declines, and each callback
 * runs exactly once. Quitting the application must run none of the waiting callbacks. A last test
 * reads the Icon key of a desktop entry file through the static iconOf.
 */
#include "Activity/views/ApprovalDialog.h"

#include "QtTestSupport.h"
#include "Style/views/ViewEngine.h"
#include "TemporaryDirectory.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

namespace orlet {
namespace {

// Builds a request whose message names the application in curly quotes, with fixed confirm and
// cancel labels and the last optional field left empty. The message() checks below compare against
// this same text.
ApprovalPrompt::Request request(const QString& name) {
    return {"Allow \u201c" + name + "\u201d to show activities in the notch?", name + " wants…",
            "Allow", "Don't Allow", std::nullopt};
}

// Returns the first visible QQuickView, or null when none shows. The tests treat the dialog as the
// only such view, so null means nothing is being asked.
QQuickView* shownDialog() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (auto* view = qobject_cast<QQuickView*>(window); view != nullptr && view->isVisible()) {
            return view;
        }
    }
    return nullptr;
}

// The real dialog on the offscreen platform, answered with the keyboard and the window's close.
TEST(ApprovalDialog, AsksOneApplicationAtATimeAndTakesEachAnswerOnce) {
    // The engine is declared before the dialog, so it is destroyed after the dialog that was built
    // on it.
    ViewEngine engine;
    ApprovalDialog dialog(engine);
    std::vector<std::pair<QString, bool>> answers;
    // Both asks come before anything is answered, so the second must wait behind the first instead
    // of replacing it.
    dialog.ask(request("Terminal"),
               [&](bool allowed) { answers.emplace_back("Terminal", allowed); });
    dialog.ask(request("Code"), [&](bool allowed) { answers.emplace_back("Code", allowed); });

    QQuickView* view = shownDialog();
    ASSERT_NE(view, nullptr);
    // Key clicks go to the active window, so the test waits for activation before sending any.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    EXPECT_EQ(view->status(), QQuickView::Ready);
    EXPECT_EQ(dialog.message(), "Allow \u201cTerminal\u201d to show activities in the notch?");
    EXPECT_EQ(view->modality(), Qt::ApplicationModal);

    // The answer arrives during the key click itself, and the queued question is already the
    // message, with no wait in between.
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.back(), std::make_pair(QString("Terminal"), true));
    EXPECT_EQ(dialog.message(), "Allow \u201cCode\u201d to show activities in the notch?");

    // The window is looked up again rather than reusing view, so the test does not depend on the
    // same window being kept for the next question.
    ASSERT_TRUE(QTest::qWaitForWindowActive(shownDialog()));
    QTest::keyClick(shownDialog(), Qt::Key_Escape);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers.back(), std::make_pair(QString("Code"), false));
    EXPECT_EQ(shownDialog(), nullptr) << "nothing left to ask";

    // Once the queue has emptied, a new ask shows a window again, and closing that window counts
    // as a decline.
    dialog.ask(request("Editor"), [&](bool allowed) { answers.emplace_back("Editor", allowed); });
    shownDialog()->close();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers.back(), std::make_pair(QString("Editor"), false)) << "closing declines";
}

// Closing the window answers only the question it shows; the ones behind it still get asked.
TEST(ApprovalDialog, ClosingTheWindowDeclinesOneQuestionAndShowsTheNext) {
    ViewEngine engine;
    ApprovalDialog dialog(engine);
    std::vector<std::pair<QString, bool>> answers;
    dialog.ask(request("Terminal"),
               [&](bool allowed) { answers.emplace_back("Terminal", allowed); });
    dialog.ask(request("Code"), [&](bool allowed) { answers.emplace_back("Code", allowed); });
    QQuickView* view = shownDialog();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));

    // close() reports false because another question still waits. The shown question is still
    // declined, and the same window stays up for the next one.
    EXPECT_FALSE(view->close()) << "a question still waits";
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.back(), std::make_pair(QString("Terminal"), false));
    ASSERT_EQ(shownDialog(), view);
    EXPECT_EQ(dialog.message(), "Allow \u201cCode\u201d to show activities in the notch?");

    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers.back(), std::make_pair(QString("Code"), true));
    EXPECT_EQ(shownDialog(), nullptr);
}

// Quitting closes every window; a waiting question must not hold the program open.
TEST(ApprovalDialog, QuittingIsNotHeldUpByWaitingQuestions) {
    ViewEngine engine;
    ApprovalDialog dialog(engine);
    int answered = 0;
    for (const char* name : {"Terminal", "Code", "Editor"}) {
        dialog.ask(request(name), [&](bool) { ++answered; });
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shownDialog()));

    // The quit is posted so that it runs once exec() is inside the event loop. The failsafe exits
    // with 1 after ten seconds, so a dialog that holds the program open fails the expectation
    // instead of hanging the run.
    QTimer::singleShot(0, [] { QGuiApplication::quit(); });
    QTimer failsafe;
    failsafe.callOnTimeout([] { QCoreApplication::exit(1); });
    failsafe.start(10000);
    EXPECT_EQ(QGuiApplication::exec(), 0);
    EXPECT_EQ(answered, 0) << "quitting is no answer";
}

TEST(ApprovalDialog, TakesTheIconOfTheDesktopEntry) {
    test::TemporaryDirectory directory;
    const auto file = directory.path() / "org.gnome.Terminal.desktop";
    // The entry is written into a temporary directory. iconOf returns its Icon value, and nullopt
    // for a file that does not exist.
    std::ofstream(file) << "[Desktop Entry]\nName=Terminal\nIcon=org.gnome.Terminal\n";
    EXPECT_EQ(ApprovalDialog::iconOf(file.string()), "org.gnome.Terminal");
    EXPECT_EQ(ApprovalDialog::iconOf((directory.path() / "missing.desktop").string()),
              std::nullopt);
}

} // namespace
} // namespace orlet
