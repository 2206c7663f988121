/*
 * Tests PendingMessages, which holds messages from senders while they wait, by feeding it messages
 * decoded from JSON lines and comparing what take() hands back. take() returns the kept entries
 * oldest first and leaves the buffer empty with zero bytes. add() takes a byte limit that bounds
 * activity messages and sets overflowed when it drops them. Replies, hellos and notifications are
 * instead bounded by counts of their own, and dropping by count does not set overflowed. The
 * expected lines also show that each message is cut down to the fields applying reads, and that
 * line() writes the keys in alphabetical order with a "v" of 1 added.
 */
#include "Activity/PendingMessages.h"

#include "TestNames.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <limits>

namespace orlet {
namespace {

// Passed as the limit wherever the byte bound must never apply.
constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();
// One connection, fd 5, for the tests in which the sender does not matter.
const PendingMessages::Sender client{5, 1};

// A line that fails to decode fails the test, but a placeholder is still returned so the test can
// run to its end.
ActivityMessage decoded(const std::string& line) {
    std::optional<ActivityMessage> message = ActivityMessage::decode(line);
    EXPECT_TRUE(message) << line;
    return message.value_or(ActivityMessage("invalid"));
}

// Drops the last character of each line() so the results compare with the bare JSON text.
std::vector<std::string> lines(std::vector<PendingMessages::Entry> entries) {
    std::vector<std::string> result;
    for (const PendingMessages::Entry& entry : entries) {
        std::string line = entry.message.line();
        line.pop_back();
        result.push_back(std::move(line));
    }
    return result;
}

TEST(PendingMessages, AFloodOfActivitiesStaysWithinTheBoundAndKeepsTheLatest) {
    // A 64 KiB bound. 100,000 distinct starts far exceed it, so old ones must be dropped along the
    // way.
    constexpr std::size_t limit = 64 * 1024;
    PendingMessages pending;
    std::size_t most = 0;
    for (int i = 0; i < 100'000; ++i) {
        pending.add(client,
                    decoded(R"({"type":"activity.start","id":"job-)" + std::to_string(i) +
                            R"(","title":"Job"})"),
                    limit);
        // The peak is taken after every add, so the bound is checked at each step and not only at
        // the end.
        most = std::max(most, pending.bytes());
    }
    EXPECT_LE(most, limit);
    EXPECT_TRUE(pending.overflowed());
    const std::vector<PendingMessages::Entry> kept = pending.take();
    ASSERT_FALSE(kept.empty());
    EXPECT_GT(kept.size(), 100u);
    EXPECT_EQ(kept.back().message.id, "job-99999");
    // The kept entries are exactly the newest run. With 500 kept, for example, the first is
    // job-99500 and the last is job-99999, so nothing in between was lost.
    EXPECT_EQ(kept.front().message.id, "job-" + std::to_string(100'000 - kept.size()));
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(pending.bytes(), 0u);
}

TEST(PendingMessages, RepliesHellosAndNotificationsGoBeforeActivities) {
    // A separate buffer measures the bytes of one start on its own, so the limit below can be set
    // to just one byte above it.
    PendingMessages measure;
    const ActivityMessage start = decoded(R"({"type":"activity.start","id":"a"})");
    measure.add(client, start, unbounded);
    const std::size_t startBytes = measure.bytes();

    PendingMessages pending;
    pending.add(client, start, unbounded);
    pending.add(client, decoded(R"({"type":"notify","message":"hi"})"), unbounded);
    pending.add(client, decoded(R"({"type":"hello"})"), unbounded);
    pending.add(client, decoded(R"({"type":"ping"})"), unbounded);
    EXPECT_FALSE(pending.overflowed());
    // The limit leaves room for one start and a byte. The notification, the hello and the ping are
    // dropped first, and the update folds into the start with the same id, which then carries the
    // step "s".
    pending.add(client, decoded(R"({"type":"activity.update","id":"a","step":"s"})"),
                startBytes + 1);
    EXPECT_TRUE(pending.overflowed());
    EXPECT_EQ(lines(pending.take()),
              std::vector<std::string>{R"({"id":"a","step":"s","type":"activity.start","v":1})"});
}

// Each type keeps only what it reads. For example, hello keeps persistent but loses name and
// message, an empty notify message is dropped, and a start without an id keeps neither an id nor a
// title.
TEST(PendingMessages, OnlyWhatApplyingReadsIsKept) {
    PendingMessages pending;
    for (const char* line : {
             R"({"type":"hello","persistent":true,"name":"x","message":"m"})",
             R"({"type":"activity.start","id":"a","message":"m","result":"done","quiet":true})",
             R"({"type":"activity.end","id":"a","step":"s","title":"t","quiet":true})",
             R"({"type":"notify","message":"n","severity":"warning","id":"x","step":"s"})",
             R"({"type":"ping","message":"m","id":"x"})",
             R"({"type":"notify","message":""})",
             R"({"type":"activity.start","title":"no id"})",
             R"({"type":"launch","id":"x"})",
         }) {
        pending.add(client, decoded(line), unbounded);
    }
    EXPECT_EQ(lines(pending.take()),
              (std::vector<std::string>{
                  R"({"persistent":true,"type":"hello","v":1})",
                  R"({"id":"a","type":"activity.start","v":1})",
                  R"({"id":"a","quiet":true,"type":"activity.end","v":1})",
                  R"({"message":"n","severity":"warning","type":"notify","v":1})",
                  R"({"type":"ping","v":1})",
                  R"({"type":"notify","v":1})",
                  R"({"type":"activity.start","v":1})",
                  R"({"type":"launch","v":1})",
              }));
}

// One row: the label used for the test name, a line template, and the count bound for that kind of
// message.
struct LimitCase {
    const char* sentence;
    const char* line; // with %d for the sender's number
    std::size_t limit;
};

class PendingLimits : public testing::TestWithParam<LimitCase> {};

// Each from a connection of its own, so the kept ones tell which they were.
TEST_P(PendingLimits, KeepTheLatest) {
    PendingMessages pending;
    // Five more are sent than the bound allows, so exactly the first five must be dropped.
    const int sent = static_cast<int>(GetParam().limit) + 5;
    std::vector<std::pair<int, std::string>> latest;
    for (int i = 0; i < sent; ++i) {
        char line[128];
        std::snprintf(line, sizeof line, GetParam().line, i);
        // Sender i gets fd i, so the fd of a kept entry tells which send it came from.
        const PendingMessages::Sender sender{i, static_cast<std::uint64_t>(i)};
        pending.add(sender, decoded(line), unbounded);
        // For each of the last limit sends, this records what that message reduces to on its own,
        // which builds the expected result in order.
        if (i >= sent - static_cast<int>(GetParam().limit)) {
            PendingMessages alone;
            alone.add(sender, decoded(line), unbounded);
            latest.emplace_back(i, lines(alone.take()).front());
        }
    }
    std::vector<std::pair<int, std::string>> kept;
    for (const PendingMessages::Entry& entry : pending.take()) {
        std::string line = entry.message.line();
        line.pop_back();
        kept.emplace_back(entry.sender.fd, line);
    }
    EXPECT_EQ(kept, latest) << GetParam().sentence;
    EXPECT_FALSE(pending.overflowed()) << "by count, not by size";
}

// Messages of an unknown type are bounded by the same replyLimit as pings.
INSTANTIATE_TEST_SUITE_P(
    Cases, PendingLimits,
    testing::Values(
        LimitCase{"notifications", R"({"type":"notify","message":"n%d"})",
                  PendingMessages::notificationLimit},
        LimitCase{"hellos", R"({"type":"hello","name":"h%d"})", PendingMessages::helloLimit},
        LimitCase{"pings", R"({"type":"ping","v":%d})", PendingMessages::replyLimit},
        LimitCase{"bad messages", R"({"type":"launch-%d"})", PendingMessages::replyLimit}),
    test::SentenceName());

} // namespace
} // namespace orlet
