#pragma once

#include "OrletKit/ActivityMessage.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orlet {

// What one application sends while the user is asked whether to allow it. The question may
// stay open for minutes, so instead of every message this keeps what applying them all would
// leave: each activity's latest start with the later updates folded in, and its end; the
// latest notifications; the latest hellos and the latest messages that only want a reply.
// The least important go first when the kept bytes pass a bound.
class PendingMessages {
public:
    // A connection by its descriptor and by a number the center never gives twice, so a queued
    // message never answers a later client that got the same descriptor.
    struct Sender {
        int fd = -1;
        std::uint64_t serial = 0;
        bool operator==(const Sender&) const = default;
    };

    struct Entry {
        Sender sender;
        ActivityMessage message;
        bool operator==(const Entry&) const = default;
    };

    static constexpr std::size_t notificationLimit = 8;
    static constexpr std::size_t helloLimit = 16;
    static constexpr std::size_t replyLimit = 50;

    // Keeps what `message` changes, then drops the least important until at most `byteLimit`
    // bytes are kept.
    void add(Sender sender, const ActivityMessage& message, std::size_t byteLimit);

    // About the memory the kept messages take.
    std::size_t bytes() const { return bytes_; }
    bool empty() const;
    // Whether anything that mattered was ever dropped to stay within the bound.
    bool overflowed() const { return overflowed_; }

    // Everything kept, in the order it arrived; nothing is left.
    std::vector<Entry> take();

private:
    struct Kept {
        std::uint64_t arrival = 0;
        Entry entry;
        std::size_t actionBytes = 0;
        std::size_t bytes = 0;
    };

    // One activity's latest run: its start, later updates folded in, and its end once it came.
    struct Run {
        Kept start;
        std::optional<Kept> end;
    };

    Kept keep(std::uint64_t arrival, Sender sender, ActivityMessage message);
    void fold(Kept& start, const ActivityMessage& update);
    void forget(std::list<Run>::iterator run);
    void push(std::deque<Kept>& list, Kept kept, std::size_t limit);
    bool dropOne();

    std::list<Run> runs_; // in the order of their starts
    std::map<std::string, std::list<Run>::iterator, std::less<>> runByID_;
    std::deque<Kept> notifications_;
    std::deque<Kept> hellos_;
    std::deque<Kept> replies_;
    std::uint64_t arrivals_ = 0;
    std::size_t bytes_ = 0;
    bool overflowed_ = false;
};

} // namespace orlet
