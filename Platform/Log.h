#pragma once

#include <QLoggingCategory>
#include <QString>

namespace orlet {

// The two log categories; the fixed log texts are written as the system's own.
const QLoggingCategory& logApp();
const QLoggingCategory& logHud();

// `text` with every control character and line separator written as an escape ("\n", "\x1b",
// "\u2028"), so text from other programs can neither start a log line of its own nor drive the
// terminal that shows the log.
QString escapedForLog(const QString& text);

// Escapes every message the process logs from here on, then hands it to the handler that was
// in place (Qt's own, which writes to standard error or the journal). Main thread, at start.
void escapeLoggedText();

} // namespace orlet
