/*
 * Builds the gallery states of the activity tab, each shown at the open notch's content size.
 * activityTab() makes a scene, runs the state's prepare function, registers the scene's icons
 * under "app", loads ActivityTabView with the scene's tab properties and keeps the scene alive in
 * keep. The prepare functions start and end activities with JSON fragments and advance the scene's
 * clock, so every elapsed time on screen follows from those advances.
 */
#include "ActivityTabScene.h"
#include "Gallery.h"

#include <chrono>
#include <memory>

namespace orlet::gallery {

namespace {

using namespace std::chrono_literals;
using Scene = test::ActivityTabScene;

// The open notch's content area.
const QSizeF tab(532, 142);

State activityTab(const char* state, std::function<void(Scene&)> prepare) {
    return {QStringLiteral("activity-tab"), QString::fromUtf8(state), tab,
            [prepare](test::ViewHarness& harness, std::vector<std::any>& keep) {
                auto scene = std::make_shared<Scene>();
                prepare(*scene);
                harness.engine().images().addSource(QStringLiteral("app"), scene->icons.source());
                harness.load(QStringLiteral("Orlet.Activity"), QStringLiteral("ActivityTabView"),
                             scene->tabProperties(), tab);
                keep.emplace_back(scene);
            }};
}

// The waiting states append this after a trailing comma, so it must stay one complete "actions"
// member with no leading comma.
const char* actions = R"("actions":[{"id":"allow","title":"Allow"},{"id":"deny","title":"Deny"}])";

} // namespace

std::vector<State> activityTabStates() {
    return {
        activityTab("empty-listening", [](Scene&) {}),
        activityTab("empty-not-running", [](Scene& s) { s.center->stop(); }),
        activityTab("active-each-state",
                    [](Scene& s) {
                        // Adjacent raw literals join into one fragment, and the space before each
                        // closing delimiter keeps the words of the step apart.
                        s.start(Scene::terminal, "agent",
                                R"("title":"Claude Code","subtitle":"orlet","step":"Editing )"
                                R"(/home/user/src/orlet/Activity/views/ActivityRowsModel.cpp )"
                                R"(and its tests in tests/Activity/ActivityTabTest.cpp",)"
                                R"("progress":0.42)");
                        // Clock time since each start when shown: the agent 192 + 65 + 20 = 277 s,
                        // the sync 85 s, the review 20 s.
                        s.clock.advance(3min + 12s);
                        s.start(Scene::bare, "sync", R"("title":"Sync","subtitle":"photos")");
                        s.clock.advance(65s);
                        s.start(Scene::editor, "review",
                                R"("title":"Codex review","state":"waiting","step":"Approve )"
                                R"(the patch?")");
                        s.clock.advance(20s);
                    }),
        activityTab("waiting-with-actions",
                    [](Scene& s) {
                        s.helloPersistent(Scene::terminal);
                        // The std::string on the left makes + concatenate, since two string
                        // literals cannot be added together.
                        s.start(Scene::terminal, "agent",
                                std::string(R"("title":"Claude Code","state":"waiting",)") +
                                    R"("step":"Run rm -rf build/ ?",)" + actions);
                        s.start(Scene::bare, "loose",
                                std::string(R"("title":"Deploy","state":"waiting",)") + actions);
                        s.clock.advance(2min);
                    }),
        activityTab("finished",
                    [](Scene& s) {
                        s.start(Scene::terminal, "tests", R"("title":"Running tests","ttl":86400)");
                        s.start(Scene::editor, "lint", R"("title":"Lint","progress":0.7)");
                        s.start(Scene::bare, "sync", R"("title":"Sync")");
                        s.clock.advance(45s);
                        // Timeline: the three start at 0, the sync ends at 45 s, the lint at 200
                        // s, the tests at 3900 s, and the view is shown at 4500 s, so the tests
                        // ended 600 s before.
                        s.end(Scene::bare, "sync", R"("result":"cancelled")");
                        s.clock.advance(155s);
                        s.end(Scene::editor, "lint", R"("result":"failed","message":"3 errors")");
                        s.clock.advance(3700s);
                        s.end(Scene::terminal, "tests", R"("message":"All 412 passed")");
                        s.clock.advance(10min);
                    }),
        activityTab("active-and-finished",
                    [](Scene& s) {
                        // The first activity starts and ends 200 s later, then a second one under
                        // a new id starts; 90 s pass before the view is shown.
                        s.start(Scene::terminal, "done", R"("title":"Claude Code")");
                        s.clock.advance(200s);
                        s.end(Scene::terminal, "done", R"("message":"Refactor finished")");
                        s.start(Scene::terminal, "agent",
                                R"("title":"Claude Code","step":"Reading tests","progress":0.8)");
                        s.clock.advance(90s);
                    }),
    };
}

} // namespace orlet::gallery
