/*
 * Keeps the active items in a deque beside a deque of start orders that only ascends, and indexes
 * each item by its order rather than its position, so a removal shifts positions without touching
 * any index. index and unindex add and drop an item's entries in the per-application map, the
 * waiting set and the recency set. Each mutation unindexes before the item's fields change and
 * indexes after. position turns a stored order back into a position by binary search.
 */
#include "Activity/ActiveActivities.h"

#include <algorithm>

namespace orlet {

std::optional<std::size_t> ActiveActivities::find(std::string_view appID,
                                                  std::string_view activityID) const {
    const auto application = applications_.find(appID);
    if (application == applications_.end()) {
        return std::nullopt;
    }
    const auto found = application->second.orders.find(activityID);
    if (found == application->second.orders.end()) {
        return std::nullopt;
    }
    // Orders survive removals: with orders_ [3, 5, 9], order 5 is at position 1, and once the item
    // at 0 leaves it is found at 0.
    return position(found->second);
}

std::size_t ActiveActivities::append(ActivityItem item) {
    items_.push_back(std::move(item));
    orders_.push_back(nextOrder_++);
    index(items_.size() - 1);
    return items_.size() - 1;
}

ActivityItem ActiveActivities::remove(std::size_t position) {
    // Unindexing comes first, while the item is still in place, because the index keys are read
    // from its fields and are gone after the move.
    unindex(position);
    ActivityItem item = std::move(items_[position]);
    const auto offset = static_cast<std::ptrdiff_t>(position);
    items_.erase(items_.begin() + offset);
    orders_.erase(orders_.begin() + offset);
    return item;
}

void ActiveActivities::replace(std::size_t position, ActivityItem item) {
    // The old updatedAt and waiting flag are the keys to erase, so the old entries go before the
    // assignment and the new ones are added after it.
    unindex(position);
    items_[position] = std::move(item);
    index(position);
}

std::optional<std::size_t> ActiveActivities::featured() const {
    if (!waiting_.empty()) {
        return position(*waiting_.begin());
    }
    if (!byRecency_.empty()) {
        return position(byRecency_.begin()->second);
    }
    return std::nullopt;
}

std::size_t ActiveActivities::count(std::string_view appID) const {
    const auto application = applications_.find(appID);
    return application == applications_.end() ? 0 : application->second.orders.size();
}

std::optional<std::size_t> ActiveActivities::stalest(std::string_view appID) const {
    const auto application = applications_.find(appID);
    if (application == applications_.end()) {
        return std::nullopt;
    }
    // An application entry exists only while it has an activity, so begin() is never the end here.
    // Tuples sort false before true: of (false, 10, 4), (false, 20, 2) and (true, 5, 7), order 4
    // wins over the older waiting one.
    return position(std::get<Order>(*application->second.byStaleness.begin()));
}

std::size_t ActiveActivities::position(Order order) const {
    return static_cast<std::size_t>(std::lower_bound(orders_.begin(), orders_.end(), order) -
                                    orders_.begin());
}

void ActiveActivities::index(std::size_t position) {
    const ActivityItem& item = items_[position];
    const Order order = orders_[position];
    const bool waiting = item.state == ActivityState::waiting;
    Application& application = applications_.try_emplace(item.appID).first->second;
    application.orders.emplace(item.activityID, order);
    application.byStaleness.emplace(waiting, item.updatedAt, order);
    if (waiting) {
        waiting_.insert(order);
    }
    byRecency_.emplace(item.updatedAt, order);
    if (!item.connection) {
        ++unbound_;
    }
}

void ActiveActivities::unindex(std::size_t position) {
    const ActivityItem& item = items_[position];
    const Order order = orders_[position];
    const bool waiting = item.state == ActivityState::waiting;
    const auto application = applications_.find(item.appID);
    application->second.orders.erase(item.activityID);
    application->second.byStaleness.erase({waiting, item.updatedAt, order});
    if (application->second.orders.empty()) {
        applications_.erase(application);
    }
    waiting_.erase(order);
    byRecency_.erase({item.updatedAt, order});
    if (!item.connection) {
        --unbound_;
    }
}

} // namespace orlet
