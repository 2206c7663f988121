/*
 * Builds the gallery states of the two agent wing views, each from a freshly made scene. The State
 * that wing() returns has a show callback that creates the scene, runs the given prepare function
 * on it, registers the scene's icon source under "app", loads the wing with the scene's properties
 * and parks the scene in keep so it outlives the load. The prepare functions start activities from
 * JSON fragments and advance the scene's clock between starts.
 */
#include "AgentWingScene.h"
#include "Gallery.h"

#include <memory>

namespace orlet::gallery {

namespace {

using Scene = test::AgentWingScene;

// A wing beside the camera: as tall as a notch under a desktop's top panel.
const QSizeF leading(60, 32);
const QSizeF trailing(96, 32);

// The callback holds view as a bare pointer, which works because every caller passes a string
// literal that lives for the whole run.
State wing(const char* view, const char* state, QSizeF size, std::function<void(Scene&)> prepare) {
    return {QString::fromUtf8(view), QString::fromUtf8(state), size,
            [view, size, prepare](test::ViewHarness& harness, std::vector<std::any>& keep) {
                auto scene = std::make_shared<Scene>();
                prepare(*scene);
                harness.engine().images().addSource(QStringLiteral("app"), scene->icons.source());
                // Any view name other than "agent-leading" loads AgentTrailing, so a misspelt name
                // silently shows the trailing wing.
                harness.load(QStringLiteral("Orlet.Activity"),
                             view == std::string("agent-leading") ? QStringLiteral("AgentLeading")
                                                                  : QStringLiteral("AgentTrailing"),
                             scene->properties(), size);
                // The shared pointer in keep holds the scene, and with it whatever its properties
                // point into, until the caller drops keep.
                keep.emplace_back(scene);
            }};
}

// Three agents at work, the terminal's updated last.
void three(Scene& s) {
    s.start(Scene::editor, "review", R"("title":"Codex review")");
    // A second between starts gives each start its own time, so the terminal's start is strictly
    // the latest rather than tied.
    s.clock.advance(std::chrono::seconds(1));
    s.start(Scene::bare, "build", R"("title":"Build")");
    s.clock.advance(std::chrono::seconds(1));
    s.start(Scene::terminal, "agent", R"("title":"Claude Code")");
}

} // namespace

// Seven states in all: three of the leading wing at 60 × 32, then four of the trailing wing at 96
// × 32.
std::vector<State> activityStates() {
    return {
        wing("agent-leading", "plus-two", leading, three),
        wing("agent-leading", "alone", leading,
             [](Scene& s) { s.start(Scene::terminal, "agent", R"("title":"Claude Code")"); }),
        wing("agent-leading", "no-icon", leading,
             [](Scene& s) { s.start(Scene::bare, "build", R"("title":"Build")"); }),
        wing("agent-trailing", "thinking", trailing,
             [](Scene& s) { s.start(Scene::terminal, "agent", R"("title":"Claude Code")"); }),
        wing("agent-trailing", "progress-42", trailing,
             [](Scene& s) {
                 // Progress is given as a fraction, so 0.42 here.
                 s.start(Scene::terminal, "agent", R"("title":"Claude Code","progress":0.42)");
             }),
        wing("agent-trailing", "progress-accent", trailing,
             [](Scene& s) { s.start(Scene::bare, "job", R"("title":"Sync","progress":0.8)"); }),
        wing("agent-trailing", "waiting", trailing,
             [](Scene& s) {
                 s.start(Scene::terminal, "agent",
                         R"("title":"Claude Code","progress":0.42,"state":"waiting")");
             }),
    };
}

} // namespace orlet::gallery
