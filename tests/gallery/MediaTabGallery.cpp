/*
 * Builds the gallery states of the open notch's media tab, each a name, the tab's size and a
 * render callback. The callback makes a fresh MediaTabScene, registers the "artwork" and "app"
 * image sources on the harness's engine, runs the state's prepare step on the scene, and only then
 * loads MediaView with the scene's model as its "media" property. Because prepare runs before
 * loading, the view first appears with the scene already in its final state. The scene is pushed
 * into keep, so the service and model the image sources and view point at live for as long as the
 * harness renders. Only the "unavailable" state passes bundled as false to the scene.
 */
#include "Gallery.h"
#include "MediaTabScene.h"
#include "Style/views/ImageProvider.h"

#include <QPainter>
#include <memory>

namespace orlet::gallery {

namespace {

using Scene = test::MediaTabScene;

// The open notch's content area below the header.
const QSizeF tab(532, 142);

// A state of the tab on its own scene; the scene's artwork and an application icon are served
// as the application serves them.
State media(const char* state, std::function<void(Scene&)> prepare, bool bundled = true) {
    // The fourth member is run once per state against a harness; prepare and bundled are captured
    // by value, so each State owns its copies.
    return {QStringLiteral("media-tab"), QString::fromUtf8(state), tab,
            [prepare, bundled](test::ViewHarness& harness, std::vector<std::any>& keep) {
                // A shared_ptr rather than a unique_ptr because keep holds std::any, which needs a
                // copyable value.
                auto scene = std::make_shared<Scene>(bundled);
                auto& images = static_cast<ViewEngine&>(harness.engine()).images();
                images.addSource(QStringLiteral("artwork"),
                                 [service = scene->service.get()](const QString&, const QSize&) {
                                     return service->artworkImage();
                                 });
                images.addSource(QStringLiteral("app"), [](const QString&, const QSize& size) {
                    // An empty requested size falls back to 64×64, so a usable image is returned
                    // even when the view asks for no size.
                    QImage image(size.isEmpty() ? QSize(64, 64) : size,
                                 QImage::Format_ARGB32_Premultiplied);
                    // Transparent fill keeps the corners outside the circle see-through.
                    image.fill(Qt::transparent);
                    QPainter painter(&image);
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.setBrush(QColor(0x1D, 0xB9, 0x54));
                    painter.setPen(Qt::NoPen);
                    // The disc fills the whole image, so every application icon request gets the
                    // same green circle at the requested size.
                    painter.drawEllipse(QRectF(image.rect()));
                    return image;
                });
                prepare(*scene);
                // The model is wrapped as a QObject pointer in a QVariant, the form a view
                // property takes an object in.
                harness.load(QStringLiteral("Orlet.Media"), QStringLiteral("MediaView"),
                             {{QStringLiteral("media"),
                               QVariant::fromValue(static_cast<QObject*>(scene->model.get()))}},
                             tab);
                keep.emplace_back(scene);
            }};
}

// A track with only cover artwork set; every other field keeps Track's defaults.
Scene::Track withCover() {
    return {.artwork = cover({})};
}

// Lyrics must be on before play so that playing asks the fetcher for lyrics.
void lyricsOn(Scene& scene) {
    scene.lyrics.setEnabled(true);
}

} // namespace

std::vector<State> mediaTabStates() {
    return {
        media("playing", [](Scene& s) { s.play(withCover()); }),
        media("playing-with-app-icon",
              [](Scene& s) {
                  // The id is listed among the apps with icons and also set as the track's
                  // bundleID, pairing the playing track with an application that has an icon.
                  s.appsWithIcons = {QStringLiteral("spotify")};
                  Scene::Track track = withCover();
                  track.bundleID = "spotify";
                  s.play(track);
              }),
        media("playing-with-lyrics",
              [](Scene& s) {
                  lyricsOn(s);
                  s.play(withCover());
                  // With lyrics on, play leaves a pending fetch in fetcher.calls; answering the
                  // last one with two synced lines feeds the view. If no fetch was recorded, the
                  // answer is skipped instead of reading an empty list.
                  if (!s.fetcher.calls.empty()) {
                      s.fetcher.calls.back()(LyricsState::synced(
                          {{50, "I'm giving you a nightcall to tell you how I feel"},
                           {70, "I want to drive you through the night"}}));
                  }
              }),
        media("playing-lyrics-loading",
              [](Scene& s) {
                  // The fetch started by play is left unanswered, so the lyrics stay in their
                  // loading state.
                  lyricsOn(s);
                  s.play(withCover());
              }),
        media("playing-without-artwork", [](Scene& s) { s.play({}); }),
        media("paused", [](Scene& s) { s.play({.playing = false, .artwork = cover({})}); }),
        media("live-stream",
              [](Scene& s) {
                  // No duration marks a stream with no end; elapsed is still 4000 and the artist
                  // is empty.
                  s.play({.title = "Radio Paradise",
                          .artist = "",
                          .album = "Main Mix",
                          .duration = std::nullopt,
                          .elapsed = 4000,
                          .artwork = cover({})});
              }),
        media("long-title",
              [](Scene& s) {
                  // Elapsed 3700 of a 4000 duration puts the position near the end of the track.
                  s.play({.title = "A title much too long to fit beside the artwork on one line "
                                   "of the open notch",
                          .artist = "An artist with a long name",
                          .album = "An album with an even longer name than that",
                          .duration = 4000,
                          .elapsed = 3700,
                          .artwork = cover({})});
              }),
        media("muted",
              [](Scene& s) {
                  // The volume is set from outside before play, at 0.6 with the flag given as
                  // true.
                  s.volume.external(0.6, true);
                  s.play(withCover());
              }),
        media("no-output",
              [](Scene& s) {
                  // Resetting the volume and refreshing the audio leaves the scene with no output
                  // before the track starts.
                  s.volume.volume.reset();
                  s.audio.refresh();
                  s.play(withCover());
              }),
        media("nothing-playing", [](Scene&) {}),
        media(
            "unavailable", [](Scene&) {}, false),
    };
}

} // namespace orlet::gallery
