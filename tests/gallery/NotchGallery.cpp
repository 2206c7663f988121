/*
 * Builds three lists of states of the notch view for the gallery. notch() drives a bare
 * NotchScene, closed() a closed notch whose content holds every wing model, and opened() an open
 * notch with its tabs' views wired in. Each render callback creates its scene, sets the grey
 * desktop background, loads NotchView with the scene's properties, advances the harness 1500 ms so
 * animations finish, and moves the scene into keep so everything the view points at stays alive.
 * Call order differs: notch() and opened() load before prepare, while closed() prepares first and
 * sets the live activity after loading. closed() and opened() register their image sources before
 * loading so the view can resolve them from the start.
 */
#include "AgentWingScene.h"
#include "Awake/views/AwakeButtonModel.h"
#include "Gallery.h"
#include "MediaTabScene.h"
#include "NotchScene.h"
#include "SystemTabScene.h"
#include "WingScenes.h"

#include <QLinearGradient>
#include <QPainter>
#include <memory>

namespace orlet::gallery {

namespace {

using Look = NotchBackgroundStyle;
// Larger than the tab's content area, so the notch's outline and shadow fit inside the picture.
const QSizeF panel(648, 224);

// The notch over a plain desktop grey, so its outline and shadow show.
State notch(const char* state, std::function<void(test::NotchScene&)> prepare) {
    return {QStringLiteral("notch"), QString::fromUtf8(state), panel,
            [prepare](test::ViewHarness& harness, std::vector<std::any>& keep) {
                auto scene = std::make_shared<test::NotchScene>();
                harness.setBackground(QColor(92, 98, 110));
                harness.load(QStringLiteral("Orlet.Notch"), QStringLiteral("NotchView"),
                             scene->properties(), panel);
                prepare(*scene);
                // 1500 ms lets the notch's open and close animations end before the picture is
                // taken.
                harness.advance(std::chrono::milliseconds(1500));
                keep.emplace_back(scene);
            }};
}

// The look is set before the tabs, and expand comes last, so the notch opens already styled and
// with its tabs. The default tint is a blue.
void open(test::NotchScene& scene, Look::Surface surface, Look::Edge edge,
          QColor tint = QColor::fromRgbF(0.04f, 0.52f, 1.0f)) {
    scene.content.setLook(surface, edge, tint);
    scene.content.setTabs(scene.settings.tabModel());
    scene.model.expand();
}

// Every wing model on its service, and the notch whose content holds them.
struct ClosedScene {
    NowPlayingWingScene music;
    TimerScene timer;
    CpuScene cpu;
    AwakeScene awake;
    test::AgentWingScene agent;
    // Members are constructed in declaration order, so the notch, declared last, gets pointers to
    // wing models that already exist. Moving it above them would hand it unconstructed models.
    test::NotchScene notch{test::NotchScene::laptop,
                           {},
                           NotchContent::Wings{&music.model, &timer.model, &cpu.model, &awake.model,
                                               agent.model.get()}};
};

// The closed notch showing `activity` with the wing models as `prepare` leaves them.
State closed(const char* state, LiveActivity activity, std::function<void(ClosedScene&)> prepare) {
    return {QStringLiteral("notch-closed"), QString::fromUtf8(state), panel,
            [activity, prepare](test::ViewHarness& harness, std::vector<std::any>& keep) {
                auto scene = std::make_shared<ClosedScene>();
                // prepare runs before the view loads, so the wing models are in their final state
                // when the view first binds to them.
                prepare(*scene);
                // The raw pointer stays valid because the shared_ptr ends up in keep.
                ClosedScene* s = scene.get();
                auto& images = harness.engine().images();
                images.addSource(QStringLiteral("artwork"), [s](const QString&, const QSize&) {
                    return s->music.service->artworkImage();
                });
                images.addSource(QStringLiteral("app"), s->agent.icons.source());
                harness.setBackground(QColor(92, 98, 110));
                harness.load(QStringLiteral("Orlet.Notch"), QStringLiteral("NotchView"),
                             s->notch.properties(), panel);
                // The activity is set after loading, so the view sees it change, as it would in
                // the application.
                s->notch.model.setLiveActivity(activity);
                // The notch's pop on a new activity is over.
                s->notch.clock.advance(NotchViewModel::popDuration);
                harness.advance(std::chrono::milliseconds(1500));
                keep.emplace_back(scene);
            }};
}

// Without artwork an empty QImage is played. The notch's music tint comes from the service, or is
// an invalid QColor when the service has none.
void music(ClosedScene& s, bool playing, bool artwork = true) {
    s.music.play("Orlet Tone", playing, artwork ? cover({}) : QImage());
    s.notch.content.setMusicTint(s.music.service->tint().value_or(QColor()));
}

// Starts a terminal-kind session named "agent" whose fields are the given JSON fragment.
void agent(ClosedScene& s, const char* fields) {
    s.agent.start(test::AgentWingScene::terminal, "agent", fields);
}

} // namespace

std::vector<State> closedNotchStates() {
    using namespace std::chrono_literals;
    using Mode = KeepAwake::Mode;
    return {
        closed("music-playing", LiveActivity::nowPlaying, [](ClosedScene& s) { music(s, true); }),
        closed("music-paused", LiveActivity::nowPlaying, [](ClosedScene& s) { music(s, false); }),
        closed("music-no-artwork", LiveActivity::nowPlaying,
               [](ClosedScene& s) { music(s, true, false); }),
        closed("music-lyric-line", LiveActivity::nowPlaying,
               [](ClosedScene& s) {
                   // Lyrics are enabled before play so a fetch is made. The answered line's
                   // visibility on the notch is then copied into the notch scene, and refreshShape
                   // recomputes the closed notch's shape with it.
                   s.music.lyrics.setEnabled(true);
                   music(s, true);
                   s.music.answerLyrics("And I will always love you");
                   s.notch.lyricsOnNotch = s.music.lyrics.showsOnNotch();
                   s.notch.model.refreshShape();
               }),
        closed("timer-running", LiveActivity::timer,
               [](ClosedScene& s) {
                   // Advancing the timer's own clock by 61 seconds moves the running timer one
                   // minute and one second on.
                   s.timer.timer.startPreset(2);
                   s.timer.clock.advance(61s);
               }),
        closed("timer-paused", LiveActivity::timer,
               [](ClosedScene& s) {
                   // Pausing after 28 seconds freezes a 5-minute timer 28 seconds in.
                   s.timer.timer.startMinutes(5);
                   s.timer.clock.advance(28s);
                   s.timer.timer.pause();
               }),
        closed("cpu-no-sample", LiveActivity::cpu, [](ClosedScene&) {}),
        closed("cpu-42", LiveActivity::cpu, [](ClosedScene& s) { s.cpu.sample(42); }),
        closed(
            "awake-until", LiveActivity::awake,
            [](ClosedScene& s) { s.awake.awake.start(Mode::until(s.awake.clock.date() + 45min)); }),
        closed("awake-while-running", LiveActivity::awake,
               [](ClosedScene& s) {
                   s.awake.awake.start(Mode::whileRunning(42, QStringLiteral("Firefox")));
               }),
        closed("awake-indefinite", LiveActivity::awake,
               [](ClosedScene& s) { s.awake.awake.start(Mode::indefinite()); }),
        closed("agent-progress", LiveActivity::agent,
               [](ClosedScene& s) { agent(s, R"("title":"Claude Code","progress":0.42)"); }),
        closed("agent-thinking", LiveActivity::agent,
               [](ClosedScene& s) { agent(s, R"("title":"Claude Code")"); }),
        closed("agent-waiting", LiveActivity::agent,
               [](ClosedScene& s) {
                   agent(s, R"("title":"Claude Code","progress":0.42,"state":"waiting")");
               }),
        closed("agent-plus-two", LiveActivity::agent,
               [](ClosedScene& s) {
                   using Scene = test::AgentWingScene;
                   // Three sessions one second apart give them distinct start times. The terminal
                   // session started last, and the other two are the extra ones.
                   s.agent.start(Scene::editor, "review", R"("title":"Codex review")");
                   s.agent.clock.advance(1s);
                   s.agent.start(Scene::bare, "build", R"("title":"Build")");
                   s.agent.clock.advance(1s);
                   agent(s, R"("title":"Claude Code")");
               }),
        closed("demo", LiveActivity::demo, [](ClosedScene&) {}),
    };
}

namespace {

// The open notch with its tabs' models on their scenes, as the application hands them.
struct OpenScene {
    test::SystemTabScene system;
    test::MediaTabScene media;
    AwakeScene awake;
    // Declared after awake, so the button model is built on a KeepAwake that already exists.
    AwakeButtonModel cup{awake.awake};
    test::NotchScene notch;

    // The constructor body runs after all members are built, so the tabs and the media, system and
    // awake-button views are handed to a fully built notch.
    OpenScene() {
        notch.content.setTabs(notch.settings.tabModel());
        NotchContent::OpenViews views;
        views.media = media.model.get();
        views.system = &system.model;
        views.awakeButton = &cup;
        notch.content.setOpenViews(views);
    }
};

State opened(const char* state, std::function<void(OpenScene&)> prepare) {
    return {QStringLiteral("notch"), QString::fromUtf8(state), panel,
            [prepare](test::ViewHarness& harness, std::vector<std::any>& keep) {
                auto scene = std::make_shared<OpenScene>();
                auto& images = harness.engine().images();
                images.addSource(QStringLiteral("artwork"), [service = scene->media.service.get()](
                                                                const QString&, const QSize&) {
                    return service->artworkImage();
                });
                harness.setBackground(QColor(92, 98, 110));
                harness.load(QStringLiteral("Orlet.Notch"), QStringLiteral("NotchView"),
                             scene->notch.properties(), panel);
                // The notch is expanded before prepare, so selecting a tab or showing a level acts
                // on an open notch.
                scene->notch.model.expand();
                prepare(*scene);
                harness.advance(std::chrono::milliseconds(1500));
                keep.emplace_back(scene);
            }};
}

// Shows a transient volume level with the given value and muted flag over the open notch.
void level(OpenScene& s, double value, bool muted) {
    s.notch.model.show(
        TransientActivity::level(TransientActivity::LevelKind::volume, value, muted));
}

} // namespace

std::vector<State> notchStates() {
    return {
        notch("closed-empty", [](test::NotchScene&) {}),
        notch("open-black",
              [](test::NotchScene& s) { open(s, Look::Surface::Black, Look::Edge::None); }),
        notch("open-tinted-line",
              [](test::NotchScene& s) { open(s, Look::Surface::Tinted, Look::Edge::Line); }),
        notch("open-glass-glow",
              [](test::NotchScene& s) { open(s, Look::Surface::Glass, Look::Edge::Glow); }),
        notch("open-media-glow",
              [](test::NotchScene& s) {
                  // Music surface with an orange tint; the same colour is set as the music tint,
                  // and the media tab is selected.
                  open(s, Look::Surface::Music, Look::Edge::Line, QColor(230, 90, 40));
                  s.content.setMusicTint(QColor(230, 90, 40));
                  s.model.select(NotchTab::media);
              }),
        opened("open-media-playing",
               [](OpenScene& s) {
                   s.media.play({.artwork = cover({})});
                   s.notch.content.setMusicTint(s.media.service->tint().value_or(QColor()));
               }),
        opened("open-system",
               [](OpenScene& s) {
                   // The machine opens with a first set of eight readings and pass adds a second
                   // set, so the system tab has two readings to draw.
                   s.system.open(test::SystemTabScene::machine(), {62, 40, 75, 20, 8, 5, 12, 3});
                   s.system.pass({70, 35, 80, 25, 10, 6, 9, 4});
                   s.notch.model.select(NotchTab::system);
               }),
        opened("open-level-muted", [](OpenScene& s) { level(s, 0.5, true); }),
        opened("open-level-50",
               [](OpenScene& s) {
                   // Keep-awake is turned on before the level appears, so this state also shows
                   // the awake button switched on.
                   s.awake.awake.startIndefinite();
                   level(s, 0.5, false);
               }),
        opened("open-shelf", [](OpenScene& s) { s.notch.model.select(NotchTab::shelf); }),
    };
}

} // namespace orlet::gallery
