/*
 * Condenses the messages of one application awaiting permission into what replaying them would
 * leave. add routes each by type: starts open a Run keyed by id, updates fold into its start, ends
 * attach to it, and notifications, hellos and the rest go to capped deques as trimmed copies. Each
 * message gets an arrival number, by which take merges the lists back into order. bytes_ holds an
 * estimate of the kept size, which add trims to its bound after each message.
 */
#include "Activity/PendingMessages.h"

#include <algorithm>
#include <utility>

namespace orlet {
namespace {

// The bookkeeping around one kept message, besides its texts.
constexpr std::size_t overhead = 160;

// Fixed overhead plus the type and each present text field: a notify with message "hi" and no
// severity counts 160 + 6 + 2 = 168.
std::size_t textBytes(const ActivityMessage& message) {
    std::size_t bytes = overhead + message.type.size();
    for (const std::optional<std::string>* text :
         {&message.name, &message.id, &message.kind, &message.title, &message.subtitle,
          &message.step, &message.message, &message.severity, &message.activity, &message.action}) {
        bytes += text->has_value() ? (*text)->size() : 0;
    }
    return bytes;
}

// Each action costs its struct size plus its id and title; an absent list costs nothing.
std::size_t actionBytes(const std::optional<std::vector<ActivityAction>>& actions) {
    std::size_t bytes = 0;
    for (const ActivityAction& action : actions.value_or(std::vector<ActivityAction>{})) {
        bytes += sizeof(ActivityAction) + action.id.size() + action.title.size();
    }
    return bytes;
}

// Only what applying the message reads.
ActivityMessage startOf(const ActivityMessage& message) {
    ActivityMessage start("activity.start");
    start.id = message.id;
    start.kind = message.kind;
    start.title = message.title;
    start.subtitle = message.subtitle;
    start.step = message.step;
    start.progress = message.progress;
    start.state = message.state;
    start.actions = message.actions;
    start.ttl = message.ttl;
    return start;
}

ActivityMessage endOf(const ActivityMessage& message) {
    ActivityMessage end("activity.end");
    end.id = message.id;
    end.result = message.result;
    end.message = message.message;
    end.quiet = message.quiet;
    return end;
}

ActivityMessage notificationOf(const ActivityMessage& message) {
    ActivityMessage notification("notify");
    notification.message = message.message;
    notification.severity = message.severity;
    return notification;
}

ActivityMessage helloOf(const ActivityMessage& message) {
    ActivityMessage hello("hello");
    hello.persistent = message.persistent;
    return hello;
}

} // namespace

void PendingMessages::add(Sender sender, const ActivityMessage& message, std::size_t byteLimit) {
    // Every message takes a number, even one later ignored, so arrivals are unique.
    const std::uint64_t arrival = arrivals_++;
    const std::string& type = message.type;
    const auto run = message.id ? runByID_.find(*message.id) : runByID_.end();
    // Taken before a start replaces the run; an ended run no longer counts as running, so later
    // updates and ends for it are ignored.
    const bool running = run != runByID_.end() && !run->second->end;
    if (type == "activity.start" && message.id) {
        // A new start for a known id discards the old run, ended or not, and the new run goes to
        // the back of runs_.
        if (run != runByID_.end()) {
            forget(run->second);
        }
        runs_.push_back(Run{keep(arrival, sender, startOf(message)), std::nullopt});
        bytes_ += runs_.back().start.bytes;
        runByID_.emplace(*message.id, std::prev(runs_.end()));
    } else if (type == "activity.update" || type == "activity.end") {
        // Without a kept start, or after the end, they would change nothing once allowed.
        if (running && type == "activity.update") {
            fold(run->second->start, message);
        } else if (running) {
            // Only the first end is kept; it keeps its own arrival, so it follows the start in
            // take's order.
            run->second->end = keep(arrival, sender, endOf(message));
            bytes_ += run->second->end->bytes;
        }
    } else if (type == "notify" && message.message && !message.message->empty()) {
        // A notify without text, like a start without an id, falls through to the reply-only
        // branch.
        push(notifications_, keep(arrival, sender, notificationOf(message)), notificationLimit);
    } else if (type == "hello") {
        push(hellos_, keep(arrival, sender, helloOf(message)), helloLimit);
    } else {
        // Only a reply comes of it: a pong, or an error that needs nothing but the type.
        push(replies_, keep(arrival, sender, ActivityMessage(type)), replyLimit);
    }
    // Each drop sets overflowed_; the loop stops once within the bound or when dropOne finds
    // nothing left.
    while (bytes_ > byteLimit && dropOne()) {
        overflowed_ = true;
    }
}

bool PendingMessages::empty() const {
    return runs_.empty() && notifications_.empty() && hellos_.empty() && replies_.empty();
}

// A run's start keeps the arrival of its start message, so updates folded into it come back at the
// start's place.
std::vector<PendingMessages::Entry> PendingMessages::take() {
    std::vector<Kept*> kept;
    for (Run& run : runs_) {
        kept.push_back(&run.start);
        if (run.end) {
            kept.push_back(&*run.end);
        }
    }
    for (std::deque<Kept>* list : {&notifications_, &hellos_, &replies_}) {
        for (Kept& entry : *list) {
            kept.push_back(&entry);
        }
    }
    std::sort(kept.begin(), kept.end(),
              [](const Kept* a, const Kept* b) { return a->arrival < b->arrival; });
    std::vector<Entry> entries;
    entries.reserve(kept.size());
    for (Kept* entry : kept) {
        entries.push_back(std::move(entry->entry));
    }
    runs_.clear();
    runByID_.clear();
    notifications_.clear();
    hellos_.clear();
    replies_.clear();
    bytes_ = 0;
    return entries;
}

PendingMessages::Kept PendingMessages::keep(std::uint64_t arrival, Sender sender,
                                            ActivityMessage message) {
    Kept kept{arrival, {sender, std::move(message)}, 0, 0};
    // Action bytes are kept apart so fold can recount the texts without recounting unchanged
    // actions.
    kept.actionBytes = actionBytes(kept.entry.message.actions);
    kept.bytes = textBytes(kept.entry.message) + kept.actionBytes;
    return kept;
}

// Applies `update` to the start as the center would apply it to the started activity.
void PendingMessages::fold(Kept& start, const ActivityMessage& update) {
    ActivityMessage& message = start.entry.message;
    if (update.title) {
        message.title = update.title;
    }
    if (update.subtitle) {
        message.subtitle = update.subtitle;
    }
    if (update.step) {
        message.step = update.step;
    }
    if (update.progress) {
        message.progress = update.progress;
    }
    if (update.state) {
        // A start without a state counts as running; leaving waiting without a new step clears the
        // step, so waiting with step "confirm" then state running leaves no step.
        const ActivityState old = message.state.value_or(ActivityState::running);
        if (old == ActivityState::waiting && *update.state != ActivityState::waiting &&
            !update.step) {
            message.step.reset();
        }
        message.state = update.state;
    }
    if (update.actions) {
        message.actions = update.actions;
        start.actionBytes = actionBytes(message.actions);
    }
    if (update.ttl) {
        message.ttl = update.ttl;
    }
    // Swaps the start's old size for its new one in the total.
    bytes_ -= start.bytes;
    start.bytes = textBytes(message) + start.actionBytes;
    bytes_ += start.bytes;
}

void PendingMessages::forget(std::list<Run>::iterator run) {
    bytes_ -= run->start.bytes + (run->end ? run->end->bytes : 0);
    // Erased from the map first, since its key is read from the run itself.
    runByID_.erase(*run->start.entry.message.id);
    runs_.erase(run);
}

void PendingMessages::push(std::deque<Kept>& list, Kept kept, std::size_t limit) {
    bytes_ += kept.bytes;
    list.push_back(std::move(kept));
    // The cap counts entries, not bytes: a ninth notification evicts the oldest.
    if (list.size() > limit) {
        bytes_ -= list.front().bytes;
        list.pop_front();
    }
}

// Replies first, then hellos, then notifications, then whole activities, the oldest first.
bool PendingMessages::dropOne() {
    for (std::deque<Kept>* list : {&replies_, &hellos_, &notifications_}) {
        if (!list->empty()) {
            bytes_ -= list->front().bytes;
            list->pop_front();
            return true;
        }
    }
    // Runs go whole, start and end together, oldest start first; false tells add nothing is left.
    if (!runs_.empty()) {
        forget(runs_.begin());
        return true;
    }
    return false;
}

} // namespace orlet
