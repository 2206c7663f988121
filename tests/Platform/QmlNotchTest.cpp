/*
 * Checks the mapping between NotchTab or an optional LiveActivity and the enums QML sees. No key
 * of either QML enum may start with a lower-case letter; tabs must convert both ways by a fixed
 * table; integers that name no tab must give nullopt; and an absent live activity must have the
 * key None and the value zero.
 */
#include "Platform/QmlNotch.h"

#include "QmlEnums.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

using test::lowerCaseKeys;
using test::qmlKey;

TEST(QmlNotch, EveryKeyIsReadableFromQml) {
    EXPECT_TRUE(lowerCaseKeys<QmlNotch::Tab>().empty());
    EXPECT_TRUE(lowerCaseKeys<QmlNotch::LiveActivity>().empty());
}

TEST(QmlNotch, TabsKeepTheirNamesBothWays) {
    const std::pair<NotchTab, const char*> table[] = {
        {NotchTab::media, "Media"},     {NotchTab::system, "System"},
        {NotchTab::shelf, "Shelf"},     {NotchTab::today, "Today"},
        {NotchTab::weather, "Weather"}, {NotchTab::activity, "Activity"},
    };
    // Comparing sizes makes this test fail when a tab is added to allNotchTabs without a row in
    // the table.
    ASSERT_EQ(std::size(table), allNotchTabs.size());
    for (const auto& [tab, key] : table) {
        EXPECT_EQ(qmlKey(toQml(tab)), key);
        EXPECT_EQ(fromQml(toQml(tab)), tab) << key;
    }
    // Casting 6 and -1 builds QML values that no listed tab produced, and reading them back must
    // give nullopt rather than some tab.
    EXPECT_EQ(fromQml(static_cast<QmlNotch::Tab>(6)), std::nullopt);
    EXPECT_EQ(fromQml(static_cast<QmlNotch::Tab>(-1)), std::nullopt);
}

TEST(QmlNotch, LiveActivitiesAndNoneHaveAKey) {
    const std::pair<std::optional<LiveActivity>, const char*> table[] = {
        {std::nullopt, "None"},         {LiveActivity::nowPlaying, "NowPlaying"},
        {LiveActivity::timer, "Timer"}, {LiveActivity::cpu, "Cpu"},
        {LiveActivity::awake, "Awake"}, {LiveActivity::agent, "Agent"},
        {LiveActivity::demo, "Demo"},
    };
    for (const auto& [activity, key] : table) {
        EXPECT_EQ(qmlKey(toQml(activity)), key);
    }
    // None is the zero a view gets before any binding.
    EXPECT_EQ(static_cast<int>(toQml(std::nullopt)), 0);
}

} // namespace
} // namespace orlet
