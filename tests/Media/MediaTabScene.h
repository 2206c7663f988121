#pragma once

#include "HUD/AudioState.h"
#include "HUDFakes.h"
#include "Media/LyricsFetcher.h"
#include "Media/LyricsService.h"
#include "Media/NowPlayingService.h"
#include "Media/views/MediaViewModel.h"
#include "MediaFakes.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "TemporaryDirectory.h"

#include <QBuffer>
#include <QImage>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orlet::test {

// Lyrics that arrive when the test hands them over.
class HeldLyricsFetcher : public LyricsFetcher {
public:
    std::unique_ptr<Task> fetch(const LyricsQuery&, Completion done) override {
        calls.push_back(std::move(done));
        return std::make_unique<Task>();
    }
    std::vector<Completion> calls;
};

// The media tab's model on the real now playing and lyrics services over a played helper, with
// an output volume the test sets, on a manual clock. For the view tests and the gallery.
class MediaTabScene {
public:
    struct Track {
        std::string title = "Nightcall";
        std::string artist = "Kavinsky";
        std::string album = "OutRun";
        std::optional<double> duration = 258;
        double elapsed = 61;
        bool playing = true;
        std::optional<QImage> artwork = std::nullopt;
        std::string bundleID = "";
    };

    // `bundled` false: the helper is missing and the tab says so.
    explicit MediaTabScene(bool bundled = true) {
        auto launcherOwned = std::make_unique<FakeHelperLauncher>();
        auto tasksOwned = std::make_unique<FakeBackgroundTasks>();
        launcher = launcherOwned.get();
        tasks = tasksOwned.get();
        launcher->bundled = bundled;
        service = std::make_unique<NowPlayingService>(NowPlayingService::Environment{
            clock, std::move(launcherOwned), std::make_unique<FakeNativePlayers>(),
            std::move(tasksOwned), [](const std::string&) { return std::nullopt; }, nullptr});
        service->attachLyrics(lyrics);
        model = std::make_unique<MediaViewModel>(
            MediaViewModel::Environment{*service, lyrics, audio, clock, [this](const QString& id) {
                                            return appsWithIcons.contains(id);
                                        }});
        service->start();
        if (bundled) {
            launcher->say("{\"type\":\"ready\"}\n");
        }
    }

    // One line of the helper, stamped now.
    void play(const Track& track) {
        const double seconds =
            std::chrono::duration<double>(clock.date().time_since_epoch()).count();
        std::string line = R"({"type":"nowPlaying","title":")" + track.title + "\"";
        if (!track.artist.empty()) {
            line += R"(,"artist":")" + track.artist + "\"";
        }
        if (!track.album.empty()) {
            line += R"(,"album":")" + track.album + "\"";
        }
        if (track.duration) {
            line += ",\"duration\":" + std::to_string(*track.duration);
        }
        line += ",\"elapsed\":" + std::to_string(track.elapsed) +
                ",\"timestamp\":" + std::to_string(seconds) +
                ",\"playing\":" + (track.playing ? "true" : "false");
        if (!track.bundleID.empty()) {
            line += R"(,"bundleID":")" + track.bundleID + "\"";
        }
        if (track.artwork) {
            line += R"(,"artworkID":")" + track.title + R"(","artwork":")" +
                    png(*track.artwork).toBase64().toStdString() + "\"";
        }
        launcher->say(line + "}\n");
        tasks->finishAll();
    }
    void nothing() { launcher->say("{\"type\":\"nowPlaying\"}\n"); }

    // What the tab wrote to the helper, one command a line.
    std::string written() const { return launcher->last().input; }

    static QByteArray png(const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    ManualClock clock;
    TemporaryDirectory directory;
    DefaultsStore defaults{QString::fromStdString((directory.path() / "defaults.json").string())};
    HeldLyricsFetcher fetcher;
    LyricsService lyrics{{clock, defaults, fetcher, {}}};
    FakeSystemVolume volume;
    AudioState audio{volume};
    QStringList appsWithIcons;
    FakeHelperLauncher* launcher = nullptr;
    FakeBackgroundTasks* tasks = nullptr;
    std::unique_ptr<NowPlayingService> service;
    std::unique_ptr<MediaViewModel> model;
};

} // namespace orlet::test
