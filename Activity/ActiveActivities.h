#pragma once

#include "Activity/ActivityItem.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace orlet {

// The running and waiting activities in start order. Finding one by application and id, the
// featured one and an application's stalest one each take logarithmic time, so a client that
// starts thousands of activities costs each start no more than the first.
class ActiveActivities {
public:
    const std::deque<ActivityItem>& items() const { return items_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

    // Where the application's activity stands, when it is active.
    std::optional<std::size_t> find(std::string_view appID, std::string_view activityID) const;
    // Adds an activity that is not active yet at the end; returns its position.
    std::size_t append(ActivityItem item);
    // Takes the activity at `position` out; the ones after it move up by one.
    ActivityItem remove(std::size_t position);
    // A newer state of the activity at `position` (the same application and id).
    void replace(std::size_t position, ActivityItem item);

    // The first waiting activity, else the one updated last (the earlier one wins a tie).
    std::optional<std::size_t> featured() const;
    // How many of the application's activities are active.
    std::size_t count(std::string_view appID) const;
    // The application's activity to stop first when it has too many: the one updated longest
    // ago among those not waiting for the user, else the one updated longest ago.
    std::optional<std::size_t> stalest(std::string_view appID) const;
    // Whether any activity lacks a connection and may therefore expire.
    bool anyUnbound() const { return unbound_ > 0; }

private:
    using Order = std::uint64_t; // grows with every start: the position among the active ones
    using Staleness = std::tuple<bool, Clock::TimePoint, Order>; // waiting, updatedAt, order
    using Recency = std::pair<Clock::TimePoint, Order>;

    struct LatestFirst {
        bool operator()(const Recency& a, const Recency& b) const {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        }
    };

    struct Application {
        std::map<std::string, Order, std::less<>> orders; // activity id → order
        std::set<Staleness> byStaleness;
    };

    std::size_t position(Order order) const;
    void index(std::size_t position);
    void unindex(std::size_t position);

    // Deques: a flood ends its oldest activities first, and those leave from the front.
    std::deque<ActivityItem> items_;
    std::deque<Order> orders_; // beside items_, ascending
    Order nextOrder_ = 0;
    std::map<std::string, Application, std::less<>> applications_;
    std::set<Order> waiting_;
    std::set<Recency, LatestFirst> byRecency_;
    std::size_t unbound_ = 0;
};

} // namespace orlet
