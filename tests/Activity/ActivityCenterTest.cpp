/*
 * Tests ActivityCenter through fakes: the Center fixture builds it on a ManualClock, with a
 * DefaultsStore in a temporary file, a FakePrompt that records approval questions and holds their
 * answers, and FakeServer objects that write outgoing lines into one shared Wire. Tests announce a
 * client with connected(), feed it JSON lines through received(), advance the clock so deferred
 * work runs, answer the prompt, then inspect replies, the active and recent lists, pop-ups
 * collected as TransientActivity values, and the attention flags passed to onChange. Parameterised
 * suites check that messages queued before approval end as they would for an allowed application,
 * and also cover protocol replies, notification looks and end announcements. The last tests check
 * that the Qt list models and the featured item follow the center's own lists row for row.
 */
#include "Activity/ActivityCenter.h"

#include "ModelEvents.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "PropertyWatch.h"
#include "QmlEnums.h"
#include "QtTestSupport.h"
#include "TemporaryDirectory.h"
#include "TestNames.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace orlet {

// Failures show the item, not its bytes.
void PrintTo(const ActivityItem& item, std::ostream* out) {
    // Actions print as [id, title] pairs so a failing comparison shows them compactly.
    nlohmann::json actions = nlohmann::json::array();
    for (const ActivityAction& action : item.actions) {
        actions.push_back({action.id, action.title});
    }
    // Time points print as seconds since the clock's epoch. Absent optionals print as "-" or -1;
    // -1 cannot be a real progress because progress is clamped to 0…1.
    const auto seconds = [](Clock::TimePoint time) {
        return std::chrono::duration<double>(time.time_since_epoch()).count();
    };
    *out << nlohmann::json{{"id", item.id()},
                           {"kind", item.kind},
                           {"title", item.title},
                           {"subtitle", item.subtitle.value_or("-")},
                           {"step", item.step.value_or("-")},
                           {"progress", item.progress.value_or(-1)},
                           {"state", rawValue(item.state)},
                           {"actions", actions},
                           {"startedAt", seconds(item.startedAt)},
                           {"updatedAt", seconds(item.updatedAt)},
                           {"endedAt", item.endedAt ? seconds(*item.endedAt) : -1},
                           {"message", item.message.value_or("-")},
                           {"connection", item.connection.value_or(-1)},
                           {"ttl", item.ttl}}
                .dump();
}

namespace {

using namespace std::chrono_literals;

// Keeps every question unanswered until a test calls answer(), so the center stays in its waiting
// state for as long as a test needs.
class FakePrompt : public ApprovalPrompt {
public:
    // Never calls the callback itself; the answer comes only from answer(), possibly long after
    // ask returned.
    void ask(const Request& request, std::function<void(bool)> answer) override {
        requests.push_back(request);
        answers.push_back(std::move(answer));
    }
    // The index counts questions in the order they were asked; at() throws std::out_of_range for a
    // question never asked, which fails the test.
    void answer(std::size_t index, bool allowed) { answers.at(index)(allowed); }

    // requests and answers grow together, so the same index names a question and its callback.
    std::vector<Request> requests;
    std::vector<std::function<void(bool)>> answers;
};

// Outlives every FakeServer, because each rebuild() makes a new server on the same Wire; tests
// read and set it from the fixture.
struct Wire {
    // Each entry is (fd, text) in sending order, text without its final character.
    std::vector<std::pair<int, std::string>> sent;
    // When set, the next start() throws, as a failed bind would.
    bool failToStart = false;
    // Set by start() and cleared by stop(), so tests can see whether the center stopped its
    // transport.
    bool started = false;
};

class FakeServer : public ActivityTransport {
public:
    explicit FakeServer(Wire& wire) : wire_(wire) {}
    // Throws std::system_error with EADDRINUSE before `started` is set, so a failed start leaves
    // it false.
    void start() override {
        if (wire_.failToStart) {
            throw std::system_error(EADDRINUSE, std::generic_category(), "bind");
        }
        wire_.started = true;
    }
    void stop() override { wire_.started = false; }
    // pop_back drops the last character of the message line, so stored text is the bare JSON that
    // the tests compare.
    void send(const ActivityMessage& message, int fd) override {
        std::string line = message.line();
        line.pop_back();
        wire_.sent.emplace_back(fd, line);
    }

private:
    Wire& wire_;
};

// Carries a desktop entry path, which the approval request passes on as desktopEntryPath.
const ClientIdentity terminal{"org.gnome.Terminal", "Terminal",
                              "/usr/share/applications/org.gnome.Terminal.desktop"};
// Has no bundle path, and its name differs from its id; it serves as a second application.
const ClientIdentity editor{"code", "Visual Studio Code", std::nullopt};

// A center with a fake server and prompt on a manual clock, its defaults in a private file.
class Center : public testing::Test {
protected:
    // Every test starts with a center already built and started.
    Center() { rebuild(); }

    // Destroys the old center before building the new one. The store, clock, prompt and wire are
    // kept, so persisted answers carry over while the center itself starts afresh.
    void rebuild() {
        center_.reset();
        // The environment holds the clock, the store and the prompt; a sink that collects pop-ups;
        // a factory that ignores the socket path and the events and returns a FakeServer; the
        // socket path that start() logs; and an icon lookup that answers "utilities-terminal" for
        // every application.
        center_ = std::make_unique<ActivityCenter>(ActivityCenter::Environment{
            clock_, store_, prompt_,
            [this](const TransientActivity& activity) { transients_.push_back(activity); },
            [this](const std::string&, ActivityTransport::Events) {
                // The events argument is ignored, so the server never calls back; tests call
                // connected, received and disconnected directly.
                return std::make_unique<FakeServer>(wire_);
            },
            "/tmp/orlet-test.sock",
            [](const std::string&) { return std::optional<QString>("utilities-terminal"); }});
        // Records the attention flag of each change notification, so tests can compare the exact
        // sequence.
        center_->onChange = [this](bool attention) { changes_.push_back(attention); };
        // start() runs the server factory and the server's start; the later tests show it logs
        // success or failure either way.
        center_->start();
    }

    ActivityCenter& center() { return *center_; }

    // Delivers one line as if it had been read from connection `fd`.
    void line(int fd, const std::string& text) { center_->received(fd, text); }

    // The lines sent to `fd` since the last call, without line feeds.
    std::vector<std::string> replies(int fd) {
        // Collects first, then erases only this fd's entries, so replies to other connections wait
        // for their own call. A second call with nothing new sent returns empty.
        std::vector<std::string> result;
        for (const auto& [to, text] : wire_.sent) {
            if (to == fd) {
                result.push_back(text);
            }
        }
        // Erasing here makes each call return only what was sent since the previous call for this
        // fd.
        std::erase_if(wire_.sent, [fd](const auto& entry) { return entry.first == fd; });
        return result;
    }

    // An application the user has already allowed, connected on `fd`.
    void allowed(int fd, const ClientIdentity& identity) {
        // An unknown application is asked only when a message arrives, so a ping triggers the
        // question.
        center_->connected(fd, identity);
        line(fd, R"({"type":"ping"})");
        // The question is scheduled on the clock rather than asked inside the message handler, so
        // a zero advance is what runs it.
        clock_.advance(0ms);
        // Answers the newest question, since earlier tests in the same fixture may already have
        // added questions.
        prompt_.answer(prompt_.answers.size() - 1, true);
        // Drains the pong for the queued ping, leaving the wire clean for the test.
        replies(fd);
    }

    // Assumes at least one pop-up exists and that the last one is an application pop-up; asApp()
    // is dereferenced unchecked.
    const TransientActivity::App& lastPopUp() const { return *transients_.back().asApp(); }

    // Member order matters: directory_ must exist before store_ builds its path from it. center_
    // comes last, so it is destroyed first, before the clock, store, prompt and wire it refers to.
    test::TemporaryDirectory directory_;
    ManualClock clock_;
    DefaultsStore store_{QString::fromStdString((directory_.path() / "defaults.json").string())};
    FakePrompt prompt_;
    Wire wire_;
    std::vector<TransientActivity> transients_;
    std::vector<bool> changes_;
    std::unique_ptr<ActivityCenter> center_;
};

TEST_F(Center, AnUnknownApplicationIsAskedOnceAndItsQueuedHelloIsWelcomedAfterAllow) {
    // The terminal identity has no stored answer yet, so its messages wait for the user.
    center().connected(5, terminal);
    line(5, R"({"type":"hello"})");
    line(5, R"({"type":"ping"})");
    // A single "pending" answers the hello; the queued ping gets nothing until the answer comes.
    EXPECT_EQ(replies(5), std::vector<std::string>{R"({"type":"pending","v":1})"});
    EXPECT_TRUE(prompt_.requests.empty()) << "never asked inside the message handler";

    // The zero advance runs the deferred question.
    clock_.advance(0ms);
    ASSERT_EQ(prompt_.requests.size(), 1u);
    const ApprovalPrompt::Request& request = prompt_.requests.front();
    EXPECT_EQ(request.message, "Allow \u201cTerminal\u201d to show activities in the notch?");
    EXPECT_EQ(request.informative,
              "Terminal wants to show its progress (for example a working agent) in Orlet. You "
              "can change this any time in Settings \u2192 Connections.");
    EXPECT_EQ(request.allowTitle, "Allow");
    EXPECT_EQ(request.denyTitle, "Don't Allow");
    EXPECT_EQ(request.desktopEntryPath, "/usr/share/applications/org.gnome.Terminal.desktop");

    // A message arriving while the question is open is queued without asking again.
    line(5, R"({"type":"ping"})");
    clock_.advance(0ms);
    EXPECT_EQ(prompt_.requests.size(), 1u) << "one question per application";

    // Allowing flushes the queue in arrival order: welcome for the hello, then a pong for each of
    // the two pings.
    prompt_.answer(0, true);
    EXPECT_EQ(replies(5),
              (std::vector<std::string>{R"({"type":"welcome","v":1})", R"({"type":"pong","v":1})",
                                        R"({"type":"pong","v":1})"}));
    // The answer is recorded with the identity's id, name and bundle path.
    ASSERT_EQ(center().knownApps().size(), 1u);
    EXPECT_EQ(center().knownApps().front(),
              (ActivityCenter::KnownApp{terminal.id, terminal.name, true, terminal.bundlePath}));
}

TEST_F(Center, DenyingAnswersEveryQueuedMessageAndLaterOnesWithTheReason) {
    center().connected(5, terminal);
    line(5, R"({"type":"hello"})");
    line(5, R"({"type":"activity.start","id":"a"})");
    // Drains the "pending" reply so that only the answers to the queued messages remain.
    replies(5);
    clock_.advance(0ms);
    // Denying answers each queued message, the hello and the start, with a plain denied and
    // applies neither.
    prompt_.answer(0, false);
    EXPECT_EQ(replies(5), (std::vector<std::string>{R"({"type":"denied","v":1})",
                                                    R"({"type":"denied","v":1})"}));
    EXPECT_TRUE(center().active().empty());
    // After the denial, messages get at once a denied carrying a reason that names the
    // application.
    line(5, R"({"type":"ping"})");
    EXPECT_EQ(replies(5), std::vector<std::string>{
                              "{\"message\":\"Terminal is not allowed in Orlet's Settings \u2192 "
                              "Connections\",\"type\":\"denied\",\"v\":1}"});
}

TEST_F(Center, AnswersSurviveARestartAndForgettingAsksAgain) {
    // The terminal is allowed on question 0 and the editor denied on question 1.
    allowed(5, terminal);
    center().connected(6, editor);
    line(6, R"({"type":"ping"})");
    clock_.advance(0ms);
    prompt_.answer(1, false);

    // The new center reads both answers back from the same store.
    rebuild();
    EXPECT_EQ(center().knownApps().size(), 2u);
    center().connected(7, terminal);
    line(7, R"({"type":"ping"})");
    // A remembered allowed application gets its pong at once, with no new question.
    EXPECT_EQ(replies(7), std::vector<std::string>{R"({"type":"pong","v":1})"});

    // Forgetting removes the stored answer, so after a rebuild the same application is asked a
    // third question and its ping waits.
    center().forget(terminal.id);
    rebuild();
    center().connected(7, terminal);
    line(7, R"({"type":"ping"})");
    clock_.advance(0ms);
    EXPECT_EQ(prompt_.requests.size(), 3u);
    EXPECT_TRUE(replies(7).empty());
}

TEST_F(Center, AtMostFiftyMessagesWaitForTheAnswer) {
    center().connected(5, terminal);
    // Sixty pings wait while the question is open, but only fifty are kept for the answer.
    for (int i = 0; i < 60; ++i) {
        line(5, R"({"type":"ping"})");
    }
    clock_.advance(0ms);
    prompt_.answer(0, true);
    EXPECT_EQ(replies(5).size(), 50u);
}

// What a queued sequence leaves once allowed must be what it leaves for an application
// allowed before: the question may take minutes, and keeping only the first messages left
// finished jobs running long after.
struct QueueCase {
    // Reported with each failing expectation so the case can be identified.
    const char* sentence;
    std::vector<std::string> lines;
};

// Builds a message by concatenation. `extra` must be empty or start with a comma followed by JSON
// members; ids are not escaped.
std::string start(const std::string& id, const std::string& extra = "") {
    return R"({"type":"activity.start","id":")" + id + "\"" + extra + "}";
}
std::string update(const std::string& id, const std::string& extra) {
    return R"({"type":"activity.update","id":")" + id + "\"" + extra + "}";
}
std::string end(const std::string& id, const std::string& extra = "") {
    return R"({"type":"activity.end","id":")" + id + "\"" + extra + "}";
}

// One start, sixty updates and an end. Progress is i/60, so update 30 carries 0.500000 and update
// 60 carries 1.000000 from std::to_string.
QueueCase sixtyUpdatesAndAnEnd() {
    QueueCase sequence{"sixty updates and an end", {start("a", R"(,"title":"Build")")}};
    for (int i = 1; i <= 60; ++i) {
        const std::string n = std::to_string(i);
        sequence.lines.push_back(update("a", R"(,"title":"Step )" + n + R"(","step":"Compiling )" +
                                                 n + R"(","progress":)" +
                                                 std::to_string(i / 60.0)));
    }
    sequence.lines.push_back(end("a", R"(,"message":"Built")"));
    return sequence;
}

// Seventy starts, more than the sixty-four an application may show at once (see the limit test
// below).
QueueCase moreActivitiesThanOneApplicationMayShow() {
    QueueCase sequence{"more activities than one application may show", {}};
    for (int i = 0; i < 70; ++i) {
        sequence.lines.push_back(start(std::to_string(i)));
    }
    return sequence;
}

class CenterQueue : public Center, public testing::WithParamInterface<QueueCase> {
protected:
    // The lists, without the application's names that tell the two runs apart.
    template <typename List> static std::vector<ActivityItem> anonymous(const List& list) {
        // Copies from any iterable, whatever container active() or recent() return.
        std::vector<ActivityItem> items(list.begin(), list.end());
        for (ActivityItem& item : items) {
            if (item.title == item.appName) {
                item.title = "(the application's name)";
            }
            item.appID.clear();
            item.appName.clear();
        }
        return items;
    }
};

TEST_P(CenterQueue, EndsAsItWouldHaveForAnAllowedApplication) {
    // First run: the application is already allowed, so each line is applied as it arrives; the
    // lists are snapshotted afterwards.
    allowed(5, terminal);
    for (const std::string& text : GetParam().lines) {
        line(5, text);
    }
    const std::vector<ActivityItem> active = anonymous(center().active());
    const std::vector<ActivityItem> recent = anonymous(center().recent());

    // Second run on a fresh center: the editor is unknown, so the same lines queue until the
    // answer, then must leave the same lists.
    rebuild();
    center().connected(6, editor);
    for (const std::string& text : GetParam().lines) {
        line(6, text);
    }
    clock_.advance(0ms);
    prompt_.answer(prompt_.answers.size() - 1, true);
    EXPECT_EQ(anonymous(center().active()), active) << GetParam().sentence;
    EXPECT_EQ(anonymous(center().recent()), recent) << GetParam().sentence;
    // The active model must also hold exactly as many rows as the center's list.
    EXPECT_EQ(center().activeModel()->count(), static_cast<int>(active.size()));
}

// Each case is an order-sensitive sequence: restarts, interleaved ends, updates to unknown or
// ended ids, state switches that clear or keep the step, and overflow of the per-application
// limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, CenterQueue,
    testing::Values(
        sixtyUpdatesAndAnEnd(),
        QueueCase{"running after waiting clears the waiting step",
                  {start("a", R"(,"step":"Reading")"),
                   update("a", R"(,"state":"waiting","step":"Allow Bash?")"),
                   update("a", R"(,"state":"running")"), update("a", R"(,"progress":0.5)")}},
        QueueCase{"a step given with running stays",
                  {start("a", R"(,"state":"waiting","step":"Allow?")"),
                   update("a", R"(,"state":"running","step":"Editing")"),
                   update("a", R"(,"actions":[{"id":"x","title":"X"}],"ttl":60)")}},
        QueueCase{"restarts replace and move to the end",
                  {start("a"), start("b", R"(,"kind":"agent")"), update("a", R"(,"title":"x")"),
                   end("b", R"(,"result":"failed")"), start("a", R"(,"title":"y")"),
                   update("a", R"(,"subtitle":"z")")}},
        QueueCase{"ends come in the order they were sent",
                  {start("a"), start("b"), start("c"), end("b"), end("a"),
                   update("c", R"(,"step":"s")")}},
        QueueCase{"updates and ends of unknown activities change nothing",
                  {update("x", R"(,"title":"t")"), end("x"), start("a"), end("y")}},
        QueueCase{"nothing changes after the end",
                  {start("a"), end("a", R"(,"result":"cancelled")"),
                   update("a", R"(,"title":"late")"), end("a", R"(,"result":"failed")")}},
        moreActivitiesThanOneApplicationMayShow()),
    test::SentenceName());

TEST_F(Center, StartSixtyUpdatesAndEndBeforeAllowEndTheActivityAfterIt) {
    center().connected(5, terminal);
    // All sixty-two messages queue before the answer.
    for (const std::string& text : sixtyUpdatesAndAnEnd().lines) {
        line(5, text);
    }
    clock_.advance(0ms);
    prompt_.answer(0, true);
    // The end survives the queue even though it arrived after many updates.
    EXPECT_TRUE(center().active().empty()) << "the end was kept";
    ASSERT_EQ(center().recent().size(), 1u);
    const ActivityItem& item = center().recent().front();
    EXPECT_EQ(item.title, "Step 60");
    // The last update's progress, 60/60, is kept.
    EXPECT_EQ(item.progress, 1.0);
    EXPECT_EQ(item.state, ActivityState::done);
    EXPECT_EQ(item.message, "Built");
    ASSERT_FALSE(transients_.empty());
    // The clock never moved, so the run time reads 0s.
    EXPECT_EQ(lastPopUp().text, "Built \u00b7 0s");
}

TEST_F(Center, AQueuedActivityStartedAgainKeepsOnlyItsLatestRun) {
    center().connected(5, terminal);
    // Two runs of the same id are queued; only the second should survive.
    for (const std::string& text : {start("a", R"(,"title":"first")"), end("a"), start("a"),
                                    update("a", R"(,"title":"second")")}) {
        line(5, text);
    }
    clock_.advance(0ms);
    prompt_.answer(0, true);
    ASSERT_EQ(center().active().size(), 1u);
    EXPECT_EQ(center().active().front().title, "second");
    EXPECT_TRUE(center().recent().empty());
    // The first run's end is superseded by the restart, so it is neither announced nor kept in
    // recent.
    EXPECT_TRUE(transients_.empty()) << "the first run's end is not announced";
}

TEST_F(Center, TheLatestNotificationsWaitForTheAnswer) {
    center().connected(5, terminal);
    // Twenty notifications are queued before the answer.
    for (int i = 0; i < 20; ++i) {
        line(5, R"({"type":"notify","message":"note )" + std::to_string(i) + "\"}");
    }
    clock_.advance(0ms);
    prompt_.answer(0, true);
    std::vector<QString> texts;
    for (const TransientActivity& transient : transients_) {
        texts.push_back(transient.asApp()->text);
    }
    std::vector<QString> latest;
    // Only the latest eight, notes 12 to 19, pop up after allowing, in the order they were sent.
    for (int i = 12; i < 20; ++i) {
        latest.push_back(QStringLiteral("note %1").arg(i));
    }
    EXPECT_EQ(texts, latest);
}

TEST_F(Center, QueuedMessagesOfAClosedConnectionAreAppliedButAnswerNobody) {
    center().connected(5, terminal);
    // The persistent hello would bind activities to this connection.
    line(5, R"({"type":"hello","persistent":true})");
    line(5, R"({"type":"activity.start","id":"build"})");
    replies(5);
    // The connection closes before the answer; the same fd number is then reused by another
    // client.
    center().disconnected(5);
    center().connected(5, editor); // the number comes back for another client
    clock_.advance(0ms);
    // Question 0 is the terminal's; the editor sent nothing, so it was never asked.
    prompt_.answer(0, true);
    EXPECT_TRUE(replies(5).empty());
    ASSERT_EQ(center().active().size(), 1u);
    // The queued start is applied but not bound to fd 5, because that number now belongs to the
    // other client.
    EXPECT_FALSE(center().active().front().connection) << "not bound to a stranger";
}

struct ErrorCase {
    const char* sentence;
    const char* line;
    // An empty reply means no reply must be sent at all.
    const char* reply; // "" for none
};

class CenterReplies : public Center, public testing::WithParamInterface<ErrorCase> {};

// Expected replies list their keys alphabetically: message, type, v.
TEST_P(CenterReplies, AnswerEachMessageAsTheProtocolSays) {
    allowed(5, editor);
    line(5, GetParam().line);
    const std::vector<std::string> sent = replies(5);
    if (std::string(GetParam().reply).empty()) {
        EXPECT_TRUE(sent.empty()) << GetParam().sentence;
    } else {
        EXPECT_EQ(sent, std::vector<std::string>{GetParam().reply}) << GetParam().sentence;
    }
}

// Malformed JSON and an unknown state get the same generic error. Unknown keys are ignored.
// Updates of unknown ids and ends without an id are silently dropped. A successful notify sends no
// reply.
INSTANTIATE_TEST_SUITE_P(
    Cases, CenterReplies,
    testing::Values(
        ErrorCase{"bad JSON", "{nope",
                  R"({"message":"invalid JSON message","type":"error","v":1})"},
        ErrorCase{"an unknown state", R"({"type":"activity.start","id":"a","state":"paused"})",
                  R"({"message":"invalid JSON message","type":"error","v":1})"},
        ErrorCase{"unknown keys are fine", R"({"type":"ping","extra":{"x":1}})",
                  R"({"type":"pong","v":1})"},
        ErrorCase{"a start without id", R"({"type":"activity.start"})",
                  R"({"message":"activity.start needs an id","type":"error","v":1})"},
        ErrorCase{"an update of an unknown id", R"({"type":"activity.update","id":"x"})", ""},
        ErrorCase{"an end without id", R"({"type":"activity.end"})", ""},
        ErrorCase{"a notification without text", R"({"type":"notify","message":""})",
                  R"({"message":"notify needs a message","type":"error","v":1})"},
        ErrorCase{"an unknown type", R"({"type":"launch"})",
                  R"({"message":"unknown message type launch","type":"error","v":1})"},
        ErrorCase{"a notification", R"({"type":"notify","message":"hi"})", ""}),
    test::SentenceName());

TEST_F(Center, LinesFromUnknownConnectionsAreDropped) {
    // Fd 9 was never announced with connected().
    line(9, R"({"type":"ping"})");
    clock_.advance(0ms);
    EXPECT_TRUE(replies(9).empty());
    // An unannounced connection does not even trigger a question.
    EXPECT_TRUE(prompt_.requests.empty());
}

struct NotifyCase {
    const char* sentence;
    const char* severity;
    TransientActivity::Tone tone;
    const char* symbol;
};

class CenterNotify : public Center, public testing::WithParamInterface<NotifyCase> {};

TEST_P(CenterNotify, PopsUpWithTheSeveritysLook) {
    allowed(5, terminal);
    nlohmann::json message{{"type", "notify"}, {"message", "Deploy finished"}};
    // An empty severity means the key is left out of the message.
    if (*GetParam().severity != '\0') {
        message["severity"] = GetParam().severity;
    }
    line(5, message.dump());
    ASSERT_EQ(transients_.size(), 1u);
    // The pop-up carries the application's id, the severity's symbol and tone, and the
    // notification text.
    EXPECT_EQ(transients_.back(),
              TransientActivity::app(QString::fromStdString(terminal.id), GetParam().symbol,
                                     "Deploy finished", GetParam().tone));
    // The icon comes from the environment's lookup, which answers "utilities-terminal".
    EXPECT_EQ(center().icon(terminal.id), "utilities-terminal");
    // A notification never creates an activity.
    EXPECT_TRUE(center().active().empty());
}

// "info" is not mapped, so it looks the same as no severity: a bell with the info tone.
INSTANTIATE_TEST_SUITE_P(
    Cases, CenterNotify,
    testing::Values(
        NotifyCase{"success", "success", TransientActivity::Tone::success, "checkmark.circle.fill"},
        NotifyCase{"warning", "warning", TransientActivity::Tone::attention,
                   "exclamationmark.bubble.fill"},
        NotifyCase{"critical", "critical", TransientActivity::Tone::failure, "xmark.octagon.fill"},
        NotifyCase{"info is not a listed severity", "info", TransientActivity::Tone::info,
                   "bell.fill"},
        NotifyCase{"no severity", "", TransientActivity::Tone::info, "bell.fill"}),
    test::SentenceName());

TEST_F(Center, AStartReplacesTheSameActivityAndMovesItToTheEnd) {
    allowed(5, terminal);
    // Progress 1.5 is given but clamped; the point here is the restart below.
    line(5, R"({"type":"activity.start","id":"a","title":"First","progress":1.5})");
    clock_.advance(10s);
    line(5, R"({"type":"activity.start","id":"b"})");
    // Restarting "a" replaces its fields: the title falls back to the sender's name, the kind is
    // taken, startedAt is the time of the restart, and the row moves after "b".
    line(5, R"({"type":"activity.start","id":"a","kind":"agent"})");
    ASSERT_EQ(center().active().size(), 2u);
    const ActivityItem& item = center().active().back();
    EXPECT_EQ(item.activityID, "a");
    EXPECT_EQ(item.title, "Terminal") << "the sender's name by default";
    EXPECT_EQ(item.kind, "agent");
    EXPECT_EQ(item.startedAt, clock_.now());
    EXPECT_EQ(center().active().front().progress, std::nullopt);
    // Three starts give three changes, none needing attention.
    EXPECT_EQ(changes_, (std::vector<bool>{false, false, false}));
}

TEST_F(Center, ProgressIsClampedAndActionsReplaced) {
    allowed(5, terminal);
    line(5,
         R"({"type":"activity.start","id":"a","progress":1.5,"actions":[{"id":"x","title":"X"}]})");
    // 1.5 is clamped to 1.0.
    EXPECT_EQ(center().active().front().progress, 1.0);
    // -2 is clamped to 0.0; an empty actions array replaces the earlier actions with none.
    line(5, R"({"type":"activity.update","id":"a","progress":-2,"actions":[]})");
    EXPECT_EQ(center().active().front().progress, 0.0);
    EXPECT_TRUE(center().active().front().actions.empty());
}

TEST_F(Center, WaitingAsksForTheUserAndRunningAgainClearsTheWaitingStep) {
    allowed(5, terminal);
    line(5, R"({"type":"activity.start","id":"a","kind":"agent","step":"Reading"})");
    // Switching to waiting pops up "Needs you" with the attention tone and reports attention true.
    line(5, R"({"type":"activity.update","id":"a","state":"waiting","step":"Allow Bash?"})");
    ASSERT_FALSE(transients_.empty());
    EXPECT_EQ(transients_.back(), TransientActivity::app(QString::fromStdString(terminal.id),
                                                         "exclamationmark.bubble.fill", "Needs you",
                                                         TransientActivity::Tone::attention));
    EXPECT_EQ(changes_.back(), true);
    // Running without a step clears the waiting step and drops the attention flag.
    line(5, R"({"type":"activity.update","id":"a","state":"running"})");
    EXPECT_EQ(center().active().front().step, std::nullopt);
    EXPECT_EQ(changes_.back(), false);
    line(5, R"({"type":"activity.update","id":"a","state":"waiting"})");
    // Running with a step keeps the step that is given.
    line(5, R"({"type":"activity.update","id":"a","state":"running","step":"Editing"})");
    EXPECT_EQ(center().active().front().step, "Editing");
}

TEST_F(Center, AnUnchangedUpdateChangesNothingButTheTime) {
    allowed(5, terminal);
    line(5, R"({"type":"activity.start","id":"a","step":"x"})");
    const std::size_t before = changes_.size();
    // The clock moves, so the identical update still changes updatedAt.
    clock_.advance(1s);
    line(5, R"({"type":"activity.update","id":"a","step":"x"})");
    // Exactly one change is reported for it. In the views test, the same update at an unchanged
    // time reports nothing.
    EXPECT_EQ(changes_.size(), before + 1) << "updatedAt moved";
    EXPECT_EQ(center().active().front().updatedAt, clock_.now());
}

struct EndCase {
    const char* sentence;
    const char* end;
    // An empty text means the end must not pop up at all.
    const char* text; // "" for no announcement
    TransientActivity::Tone tone;
    const char* symbol;
};

class CenterEnds : public Center, public testing::WithParamInterface<EndCase> {};

TEST_P(CenterEnds, MoveTheActivityToRecentAndAnnounceIt) {
    allowed(5, terminal);
    line(5, R"({"type":"activity.start","id":"a","step":"Working"})");
    // 65 seconds later the run time reads 1m 5s.
    clock_.advance(65s);
    // Drops the pop-ups caused so far, so only the end's announcement is counted.
    transients_.clear();
    line(5, GetParam().end);
    EXPECT_TRUE(center().active().empty());
    ASSERT_EQ(center().recent().size(), 1u);
    // Ending clears the step and stamps endedAt with the current time.
    EXPECT_EQ(center().recent().front().step, std::nullopt);
    EXPECT_EQ(center().recent().front().endedAt, clock_.now());
    if (std::string(GetParam().text).empty()) {
        EXPECT_TRUE(transients_.empty()) << GetParam().sentence;
    } else {
        ASSERT_EQ(transients_.size(), 1u);
        EXPECT_EQ(transients_.front(),
                  TransientActivity::app(QString::fromStdString(terminal.id), GetParam().symbol,
                                         GetParam().text, GetParam().tone))
            << GetParam().sentence;
    }
}

// Done endings show the message or "Done" plus the run time; failed and cancelled show fixed words
// without a duration; quiet ends announce nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CenterEnds,
    testing::Values(
        EndCase{"done with its duration", R"({"type":"activity.end","id":"a"})",
                "Done \u00b7 1m 5s", TransientActivity::Tone::success, "checkmark.circle.fill"},
        EndCase{"done with a message", R"({"type":"activity.end","id":"a","message":"Built"})",
                "Built \u00b7 1m 5s", TransientActivity::Tone::success, "checkmark.circle.fill"},
        EndCase{"failed", R"({"type":"activity.end","id":"a","result":"failed"})", "Failed",
                TransientActivity::Tone::failure, "xmark.octagon.fill"},
        EndCase{"cancelled", R"({"type":"activity.end","id":"a","result":"cancelled"})", "Stopped",
                TransientActivity::Tone::info, "bell.fill"},
        EndCase{"quiet", R"({"type":"activity.end","id":"a","quiet":true})", "",
                TransientActivity::Tone::info, ""}),
    test::SentenceName());

TEST_F(Center, RecentKeepsTheSixNewest) {
    allowed(5, terminal);
    // Seven activities each start and end quietly.
    for (int i = 0; i < 7; ++i) {
        const std::string id = std::to_string(i);
        line(5, R"({"type":"activity.start","id":")" + id + "\"}");
        line(5, R"({"type":"activity.end","quiet":true,"id":")" + id + "\"}");
    }
    // Only six are kept, newest first: "6" at the front and "1" at the back, so "0" has been
    // dropped.
    ASSERT_EQ(center().recent().size(), 6u);
    EXPECT_EQ(center().recent().front().activityID, "6");
    EXPECT_EQ(center().recent().back().activityID, "1");
    // Dismissing removes that entry, and the next newest moves to the front.
    center().dismissRecent(center().recent().front());
    EXPECT_EQ(center().recent().front().activityID, "5");
}

TEST_F(Center, SilentActivitiesExpireAtTheFirstPassAfterTheirLifetime) {
    allowed(5, terminal);
    // Sets a sixty-second lifetime for a connection that is not persistent.
    line(5, R"({"type":"activity.start","id":"a","ttl":60})");
    changes_.clear();
    clock_.advance(89s);
    // Expiry needs strictly more than the lifetime and is checked only on a scheduled pass, so the
    // activity is still shown at 89 s.
    EXPECT_EQ(center().active().size(), 1u) << "at 60 s it was not yet more than 60 s";
    clock_.advance(1s);
    // Gone by 90 s: expiry removes the activity without moving it to recent.
    EXPECT_TRUE(center().active().empty());
    EXPECT_TRUE(center().recent().empty());
    // One change for the removal, with no attention and no pop-up.
    EXPECT_EQ(changes_, std::vector<bool>{false});
    EXPECT_TRUE(transients_.empty());
    // With nothing left to expire, no further pass is scheduled on the clock.
    EXPECT_EQ(clock_.pendingCount(), 0u) << "nothing left to expire, no pass scheduled";
}

TEST_F(Center, ActivitiesOfAPersistentConnectionLiveAndDieWithIt) {
    allowed(5, terminal);
    // A persistent hello binds later activities to this connection.
    line(5, R"({"type":"hello","persistent":true})");
    line(5, R"({"type":"activity.start","id":"a","ttl":1})");
    EXPECT_EQ(center().active().front().connection, 5);
    // The ttl of 1 is ignored while the connection stays open, even two hours later.
    clock_.advance(2h);
    EXPECT_EQ(center().active().size(), 1u);
    // Closing the connection removes its activities without keeping them in recent.
    center().disconnected(5);
    EXPECT_TRUE(center().active().empty());
    EXPECT_TRUE(center().recent().empty());
}

// The views and the featured item follow the center's own list, row for row.
void expectRowsMatch(ActivityCenter& center) {
    // The ASSERT inside this void helper only returns from the helper; the calling test goes on.
    const ActivityListModel& model = *center.activeModel();
    ASSERT_EQ(model.count(), static_cast<int>(center.active().size()));
    for (int row = 0; row < model.count(); ++row) {
        EXPECT_EQ(model.index(row).data(ActivityListModel::IdRole).toString().toStdString(),
                  center.active()[static_cast<std::size_t>(row)].id())
            << "row " << row;
    }
}

TEST_F(Center, AnApplicationShowsAtMostSixtyFourActivitiesAndStopsItsStalestIdleOne) {
    allowed(5, terminal);
    allowed(6, editor);
    // The editor's activity must survive the terminal reaching its limit.
    line(6, start("e"));
    for (int i = 0; i < 64; ++i) {
        // Sixty-four starts one second apart, so activity i is older than activity i+1.
        line(5, start(std::to_string(i)));
        clock_.advance(1s);
    }
    // "0" becomes the most recently updated and "1" waits for the user, so "2" is the stalest idle
    // activity.
    line(5, update("0", R"(,"step":"busy")"));
    line(5, update("1", R"(,"state":"waiting")"));
    transients_.clear();
    changes_.clear();
    const std::size_t active = center().active().size();

    // The sixty-fifth start evicts one activity, so the count stays the same.
    line(5, start("64"));
    EXPECT_EQ(center().active().size(), active) << "one came, one went";
    const auto shows = [&](const std::string& id) {
        return std::any_of(center().active().begin(), center().active().end(),
                           [&](const ActivityItem& item) { return item.activityID == id; });
    };
    EXPECT_FALSE(shows("2")) << "updated longest ago and not waiting for the user";
    EXPECT_TRUE(shows("0"));
    EXPECT_TRUE(shows("1"));
    EXPECT_TRUE(shows("e")) << "other applications keep theirs";
    EXPECT_EQ(center().active().back().activityID, "64");
    ASSERT_EQ(center().recent().size(), 1u);
    const ActivityItem& stopped = center().recent().front();
    EXPECT_EQ(stopped.activityID, "2");
    // The evicted activity is kept in recent as cancelled, ended now.
    EXPECT_EQ(stopped.state, ActivityState::cancelled);
    EXPECT_EQ(stopped.endedAt, clock_.now());
    EXPECT_TRUE(transients_.empty()) << "ended quietly";
    // The eviction is quiet: one change with no attention and no pop-up.
    EXPECT_EQ(changes_, std::vector<bool>{false});
    expectRowsMatch(center());

    // Restarting an id that is already shown replaces it rather than counting as a new activity,
    // so nothing more is evicted.
    line(5, start("30"));
    EXPECT_EQ(center().recent().size(), 1u) << "a restart is no new activity";
    expectRowsMatch(center());
}

TEST_F(Center, WhenEveryActivityWaitsTheStalestStops) {
    allowed(5, terminal);
    for (int i = 0; i < 64; ++i) {
        // Every activity waits for the user, so waiting cannot protect any of them.
        line(5, start(std::to_string(i), R"(,"state":"waiting")"));
        clock_.advance(1s);
    }
    // "0" is now the most recently updated, which leaves "1" as the stalest.
    line(5, update("0", R"(,"step":"again")"));
    line(5, start("64"));
    ASSERT_EQ(center().recent().size(), 1u);
    EXPECT_EQ(center().recent().front().activityID, "1");
    // The featured item is the first waiting activity in the list, "0".
    EXPECT_EQ(center().featured()->activityID, "0") << "the first waiting one";
    expectRowsMatch(center());
}

TEST_F(Center, DisallowingRemovesTheApplicationsActivities) {
    allowed(5, terminal);
    allowed(6, editor);
    line(5, R"({"type":"activity.start","id":"a"})");
    line(6, R"({"type":"activity.start","id":"b"})");
    // Disallowing removes only that application's activities.
    center().setAllowed(terminal.id, false);
    ASSERT_EQ(center().active().size(), 1u);
    EXPECT_EQ(center().active().front().appID, editor.id);
    line(5, R"({"type":"ping"})");
    // A later message from the disallowed application gets one reply.
    EXPECT_EQ(replies(5).size(), 1u);
    // Allowing an id that was never seen adds no known application.
    center().setAllowed("nobody", true);
    EXPECT_EQ(center().knownApps().size(), 2u);
}

TEST_F(Center, TheFeaturedItemIsTheWaitingOneElseTheLatest) {
    allowed(5, terminal);
    // With no activities there is no featured item.
    EXPECT_FALSE(center().featured());
    line(5, R"({"type":"activity.start","id":"a"})");
    line(5, R"({"type":"activity.start","id":"b"})");
    // Both activities were updated at the same time, so the earlier one is featured.
    EXPECT_EQ(center().featured()->activityID, "a") << "a tie goes to the earlier";
    clock_.advance(1s);
    line(5, R"({"type":"activity.update","id":"b","step":"x"})");
    // A later update makes "b" the latest.
    EXPECT_EQ(center().featured()->activityID, "b");
    line(5, R"({"type":"activity.update","id":"a","state":"waiting"})");
    clock_.advance(1s);
    line(5, R"({"type":"activity.update","id":"b","step":"y"})");
    // A waiting activity stays featured even when another one is updated later.
    EXPECT_EQ(center().featured()->activityID, "a");
}

TEST_F(Center, AServerThatCannotStartIsLoggedAndRepliesAreSkipped) {
    // The next server start will throw.
    wire_.failToStart = true;
    // The capture starts before rebuild() so it records the start's log line.
    test::LogCapture log;
    rebuild();
    EXPECT_FALSE(center().isListening());
    ASSERT_EQ(log.lines().size(), 1u);
    // The failure is logged with this prefix followed by the error.
    EXPECT_TRUE(log.lines().front().message.startsWith("API failed to start: "));
    center().connected(5, terminal);
    line(5, R"({"type":"hello"})");
    // Without a server nothing is sent, not even the pending reply to the hello.
    EXPECT_TRUE(wire_.sent.empty());
}

TEST_F(Center, StartingLogsTheSocketAndStoppingStopsTheServer) {
    test::LogCapture log;
    rebuild();
    EXPECT_TRUE(center().isListening());
    EXPECT_TRUE(wire_.started);
    ASSERT_EQ(log.lines().size(), 1u);
    // The logged line names the socket path that was passed in the environment.
    EXPECT_EQ(log.lines().front().message, "API listening on /tmp/orlet-test.sock");
    center().stop();
    EXPECT_FALSE(wire_.started);
    EXPECT_FALSE(center().isListening());
}

TEST(ActivityCenterShortDuration, UsesTheShortForm) {
    // Under a minute the duration shows seconds only; under an hour, minutes and seconds; from an
    // hour on, hours and minutes, so 3900 s is 1h 5m.
    EXPECT_EQ(ActivityCenter::shortDuration(45), "45s");
    EXPECT_EQ(ActivityCenter::shortDuration(59), "59s");
    EXPECT_EQ(ActivityCenter::shortDuration(60), "1m 0s");
    EXPECT_EQ(ActivityCenter::shortDuration(200), "3m 20s");
    EXPECT_EQ(ActivityCenter::shortDuration(3600), "1h 0m");
    EXPECT_EQ(ActivityCenter::shortDuration(3900), "1h 5m");
}

// What the views bind to
// ---------------------------------------------------------------------------

TEST_F(Center, ListsAndTheFeaturedItemChangeExactlyWithTheActivities) {
    // Each step records list model events as "kind first-last", the names of changed properties,
    // and the featured item's id, formed as the application id, a slash and the activity id.
    allowed(5, terminal);
    test::PropertyWatch watch(center());
    test::ModelEvents active(*center().activeModel());
    test::ModelEvents recent(*center().recentModel());
    // changed lists property change notifications; faults must stay empty.
    const struct {
        const char* sentence;
        std::function<void()> action;
        std::vector<std::string> activeEvents;
        std::vector<std::string> recentEvents;
        std::vector<std::string> changed;
        const char* featured; ///< the featured item's id, "" for none
    } steps[] = {
        {"a first activity",
         [&] { line(5, R"({"type":"activity.start","id":"a"})"); },
         {"insert 0-0"},
         {},
         {"featured"},
         "org.gnome.Terminal/a"},
        {"a second one, the first stays featured",
         [&] { line(5, R"({"type":"activity.start","id":"b"})"); },
         {"insert 1-1"},
         {},
         {"featured"},
         "org.gnome.Terminal/a"},
        {"the second moves on later",
         [&] {
             // Advancing first makes this update count as a change, so "b" becomes the latest.
             clock_.advance(1s);
             line(5, R"({"type":"activity.update","id":"b","step":"x"})");
         },
         {"change 1-1"},
         {},
         {"featured"},
         "org.gnome.Terminal/b"},
        {"the same update at the same time",
         [&] { line(5, R"({"type":"activity.update","id":"b","step":"x"})"); },
         {},
         {},
         {},
         "org.gnome.Terminal/b"},
        {"the first waits for the user",
         [&] { line(5, R"({"type":"activity.update","id":"a","state":"waiting"})"); },
         {"change 0-0"},
         {},
         {"featured"},
         "org.gnome.Terminal/a"},
        {"the first ends",
         [&] { line(5, R"({"type":"activity.end","id":"a","quiet":true})"); },
         {"remove 0-0"},
         {"insert 0-0"},
         {"featured"},
         "org.gnome.Terminal/b"},
        {"the second starts afresh",
         [&] { line(5, R"({"type":"activity.start","id":"b","step":"x"})"); },
         {"remove 0-0", "insert 0-0"},
         {},
         {},
         "org.gnome.Terminal/b"},
        {"the finished row is dismissed",
         [&] { center().dismiss(QStringLiteral("org.gnome.Terminal/a")); },
         {},
         {"remove 0-0"},
         {},
         "org.gnome.Terminal/b"},
        {"an id no row has",
         [&] { center().dismiss(QStringLiteral("nobody/x")); },
         {},
         {},
         {},
         "org.gnome.Terminal/b"},
        {"the application is disallowed",
         [&] { center().setAllowed(terminal.id, false); },
         {"remove 0-0"},
         {},
         {"featured"},
         ""},
        {"the server stops", [&] { center().stop(); }, {}, {}, {"isListening"}, ""},
    };
    // Steps run in order on one center, each building on the state the steps before it left.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.sentence);
        step.action();
        // take() drains the recorded events, so each step sees only its own.
        EXPECT_EQ(active.take(), step.activeEvents);
        EXPECT_EQ(recent.take(), step.recentEvents);
        const test::PropertyWatch::Step seen = watch.step();
        EXPECT_EQ(seen.changed, step.changed);
        EXPECT_EQ(seen.faults, std::vector<std::string>{});
        EXPECT_EQ(center().featuredActivity().id(), QString::fromLatin1(step.featured));
        EXPECT_EQ(center().featuredActivity().isPresent(), *step.featured != '\0');
        EXPECT_EQ(center().activeModel()->count(), static_cast<int>(center().active().size()));
        EXPECT_EQ(center().recentModel()->count(), static_cast<int>(center().recent().size()));
    }
}

// Checks the roles the rows expose and the featured item's values.
TEST_F(Center, RowsAndTheFeaturedItemCarryWhatTheViewsShow) {
    allowed(5, terminal);
    line(5, R"({"type":"hello","persistent":true})");
    // Activity "a" has every field the rows show, and its actions make canAct true.
    line(5, R"({"type":"activity.start","id":"a","title":"Build","subtitle":"app","step":)"
            R"("Linking","progress":0.5,"actions":[{"id":"stop","title":"Stop"}]})");
    line(5, R"({"type":"activity.start","id":"b"})");
    clock_.advance(65s);
    // "b" ends quietly with a message after 65 s, so it moves to recent with a run time of 1m 5s.
    line(5, R"({"type":"activity.end","id":"b","message":"Built","quiet":true})");

    const ActivityListModel& active = *center().activeModel();
    const ActivityListModel& recent = *center().recentModel();
    // Looks up the role number by its name, then reads row 0.
    const auto value = [](const ActivityListModel& model, const char* role) {
        return model.index(0).data(model.roleNames().key(role));
    };
    EXPECT_EQ(value(active, "title").toString(), "Build");
    EXPECT_EQ(value(active, "subtitle").toString(), "app");
    EXPECT_EQ(value(active, "detail").toString(), "Linking");
    EXPECT_EQ(value(active, "state").toInt(), static_cast<int>(QmlActivityState::State::Running));
    EXPECT_TRUE(value(active, "isActive").toBool());
    EXPECT_TRUE(value(active, "hasProgress").toBool());
    EXPECT_EQ(value(active, "progress").toDouble(), 0.5);
    EXPECT_EQ(value(active, "actionIDs").toStringList(), QStringList{"stop"});
    EXPECT_EQ(value(active, "actionTitles").toStringList(), QStringList{"Stop"});
    EXPECT_TRUE(value(active, "canAct").toBool());
    EXPECT_EQ(value(active, "icon").toString(), "utilities-terminal");
    // An active row shows no run time yet.
    EXPECT_EQ(value(active, "runTime").toString(), "");

    // In recent, detail shows the end message instead of a step.
    EXPECT_EQ(value(recent, "detail").toString(), "Built") << "the end message";
    EXPECT_EQ(value(recent, "subtitle").toString(), "") << "none given";
    EXPECT_EQ(value(recent, "runTime").toString(), "1m 5s");
    EXPECT_EQ(value(recent, "state").toInt(), static_cast<int>(QmlActivityState::State::Done));
    EXPECT_FALSE(value(recent, "isActive").toBool());
    EXPECT_FALSE(value(recent, "hasProgress").toBool());

    // Read through the Qt property system, as QML reads it.
    const FeaturedActivity featured = center().property("featured").value<FeaturedActivity>();
    EXPECT_EQ(featured.title(), "Build");
    EXPECT_EQ(featured.icon(), "utilities-terminal");
    EXPECT_EQ(featured.progress(), 0.5);
    // "b" has already ended, so "a" is the only active activity and there are no others.
    EXPECT_EQ(featured.othersActive(), 0);
}

TEST(ActivityStates, EveryStateHasAKeyQmlCanRead) {
    // Every QML key of the state enum starts with a capital letter.
    EXPECT_TRUE(test::lowerCaseKeys<QmlActivityState::State>().empty());
    const std::pair<ActivityState, const char*> table[] = {
        {ActivityState::running, "Running"},     {ActivityState::waiting, "Waiting"},
        {ActivityState::done, "Done"},           {ActivityState::failed, "Failed"},
        {ActivityState::cancelled, "Cancelled"},
    };
    // The table must cover every state, so a newly added state without a key fails here.
    ASSERT_EQ(std::size(table), allActivityStates.size());
    for (const auto& [state, key] : table) {
        EXPECT_EQ(test::qmlKey(toQml(state)), key);
    }
}

} // namespace
} // namespace orlet
