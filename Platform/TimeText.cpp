/*
 * Removes the seconds field from the locale's short time pattern, then formats the time with what
 * remains.
 */
#include "Platform/TimeText.h"

#include <QRegularExpression>

namespace orlet {

QString TimeText::shortTime(const QTime& time, const QLocale& locale) {
    QString pattern = locale.timeFormat(QLocale::ShortFormat);
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
    pattern.remove(seconds);
    return locale.toString(time, pattern);
}

} // namespace orlet
