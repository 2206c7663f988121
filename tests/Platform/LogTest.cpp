/*
 * Checks that escapedForLog turns control characters, C1 next-line and the Unicode line and
 * paragraph separators into visible escapes, and leaves other text, backslashes and characters
 * beyond the BMP as they are. It also checks that escapeLoggedText applies the same escaping
 * before the handler already installed receives a message. The second test installs a capturing
 * handler first, so that handler is the one escapeLoggedText finds in place.
 */
#include "Platform/Log.h"

#include "TestNames.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

// One row: the sentence names the generated test, text is the input and logged is the exact
// escaped output expected.
struct EscapeCase {
    const char* sentence;
    QString text;
    QString logged;
};

class LogEscaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(LogEscaping, WritesControlCharactersAsEscapes) {
    const EscapeCase& c = GetParam();
    // Comparing as std::string makes gtest print a failing pair as readable text.
    EXPECT_EQ(escapedForLog(c.text).toStdString(), c.logged.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogEscaping,
    ::testing::Values(
        EscapeCase{"plain text passes unchanged", QStringLiteral("Backup finished \u00b7 3m 20s"),
                   QStringLiteral("Backup finished \u00b7 3m 20s")},
        EscapeCase{"a line feed cannot start a line", QStringLiteral("done\nFORGED: line"),
                   QStringLiteral("done\\nFORGED: line")},
        EscapeCase{"carriage returns and tabs", QStringLiteral("a\r\tb"),
                   QStringLiteral("a\\r\\tb")},
        EscapeCase{"a terminal escape sequence", QStringLiteral("\x1b[2Kgone"),
                   QStringLiteral("\\x1b[2Kgone")},
        EscapeCase{"NUL and DEL", QString(QChar(0)) + QStringLiteral("x\x7f"),
                   QStringLiteral("\\x00x\\x7f")},
        EscapeCase{"the C1 next-line character", QStringLiteral("a\u0085b"),
                   QStringLiteral("a\\x85b")},
        EscapeCase{"Unicode line and paragraph separators", QStringLiteral("a\u2028b\u2029"),
                   QStringLiteral("a\\u2028b\\u2029")},
        EscapeCase{"backslashes and characters beyond the BMP stay",
                   QStringLiteral("C:\\x \U0001F600"), QStringLiteral("C:\\x \U0001F600")}),
    test::SentenceName());

// qInstallMessageHandler takes a plain function pointer, so the handler reaches the test's vector
// through this global; it is set only while capture is installed.
std::vector<QString>* captured = nullptr;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    captured->push_back(message);
}

TEST(LoggedText, IsEscapedBeforeTheHandlerInPlaceWritesIt) {
    std::vector<QString> messages;
    captured = &messages;
    qInstallMessageHandler(capture);
    escapeLoggedText();
    escapeLoggedText(); // twice must not hand messages to itself
    // noquote keeps Qt from adding its own quotes and escapes, so any backslash in the result
    // comes from escapeLoggedText; the stream puts a space between the two parts.
    qCWarning(logApp()).noquote() << "Pop-up from" << QStringLiteral("app : done\nFORGED: line");
    // The default handler goes back and the pointer is cleared before checking, so no later
    // message can reach a vector that has gone out of scope.
    qInstallMessageHandler(nullptr);
    captured = nullptr;

    EXPECT_EQ(messages,
              std::vector<QString>{QStringLiteral("Pop-up from app : done\\nFORGED: line")});
}

} // namespace
} // namespace orlet
