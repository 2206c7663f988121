/*
 * Checks that the monospaced-digit font has tabular digits at two size and weight pairs, keeps the
 * asked weight, and resolves to the same pixel size as the system font at 9.5 bold.
 */
#include "Style/views/Fonts.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace orlet {
namespace {

TEST(Fonts, MonospacedDigitsKeepEveryDigitOneWidthAtTheAskedSizeAndWeight) {
    for (const QFont& font : {Fonts::monospacedDigits(9.5, QFont::Bold),
                              Fonts::monospacedDigits(11, QFont::DemiBold)}) {
        EXPECT_TRUE(Fonts::hasTabularDigits(font)) << font.family().toStdString();
    }
    const QFont bold = Fonts::monospacedDigits(9.5, QFont::Bold);
    EXPECT_EQ(bold.weight(), QFont::Bold);
    EXPECT_EQ(QFontInfo(bold).pixelSize(), QFontInfo(Fonts::system(9.5, QFont::Bold)).pixelSize());
}

} // namespace
} // namespace orlet
