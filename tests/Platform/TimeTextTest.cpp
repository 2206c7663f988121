#include "Platform/TimeText.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

TEST(TimeTextTest, AShortTimeIsTheLocalesOwnWithoutSeconds) {
    const struct {
        const char* locale;
        QTime time;
        const char* text;
    } cases[] = {
        {"C", QTime(14, 5, 30), "14:05"}, // its short style is HH:mm:ss
        {"en_US", QTime(14, 5, 30), "2:05\u202FPM"},
        {"en_US", QTime(0, 0), "12:00\u202FAM"},
        {"de_DE", QTime(9, 7, 59), "09:07"},
        {"fi_FI", QTime(9, 7), "9.07"},
    };
    for (const auto& c : cases) {
        const QString text = TimeText::shortTime(c.time, QLocale(QString::fromUtf8(c.locale)));
        // Older locale data puts a plain space before the half of the day.
        QString wanted = QString::fromUtf8(c.text);
        if (!text.contains(QChar(0x202F))) {
            wanted.replace(QChar(0x202F), QLatin1Char(' '));
        }
        EXPECT_EQ(text, wanted) << c.locale;
    }
}

} // namespace
} // namespace orlet
