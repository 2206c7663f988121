/*
 * Provides the log categories and escapes control characters in logged text by wrapping the
 * message handler installed before.
 */
#include "Platform/Log.h"

#include <algorithm>

namespace orlet {
namespace {

// The handler in place before escapeLoggedText; escapingHandler passes every escaped message on to
// it.
QtMessageHandler next = nullptr;

void escapingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    next(type, context, escapedForLog(message));
}

// C0 controls, DEL, the C1 range, and the two Unicode line and paragraph separators, checked per
// UTF-16 code unit.
bool needsEscape(char16_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

} // namespace

const QLoggingCategory& logApp() {
    static const QLoggingCategory category("com.brambleowl.orlet.app");
    return category;
}

const QLoggingCategory& logHud() {
    static const QLoggingCategory category("com.brambleowl.orlet.hud");
    return category;
}

QString escapedForLog(const QString& text) {
    // Text with nothing to escape is returned as it is, and no escaped string is built.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return needsEscape(c.unicode()); })) {
        return text;
    }
    QString escaped;
    escaped.reserve(text.size() + 16);
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (!needsEscape(code)) {
            escaped += c;
        } else if (code == '\n') {
            escaped += QLatin1String("\\n");
        } else if (code == '\r') {
            escaped += QLatin1String("\\r");
        } else if (code == '\t') {
            escaped += QLatin1String("\\t");
        } else if (code <= 0xff) {
            escaped += QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
        } else {
            escaped += QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0'));
        }
    }
    return escaped;
}

void escapeLoggedText() {
    const QtMessageHandler previous = qInstallMessageHandler(escapingHandler);
    // Installed twice, it must not hand messages to itself.
    if (previous != escapingHandler) {
        next = previous;
    }
}

} // namespace orlet
