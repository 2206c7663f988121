#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

namespace orlet {

// Times of day as the user's locale writes them, short and without seconds.
class TimeText {
public:
    // "2:05 PM", "14:05"; the C locale's short style, which carries seconds, loses them.
    static QString shortTime(const QTime& time, const QLocale& locale);
};

} // namespace orlet
