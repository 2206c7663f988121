#pragma once

#include "Media/LyricsService.h"
#include "Media/NowPlayingService.h"
#include "MediaFakes.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "TemporaryDirectory.h"

#include <QBuffer>
#include <QImage>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace orlet::test {

// The now playing service over a helper the test plays, with lyrics that arrive when the test
// hands them over, on a manual clock: started, and the helper ready unless it is missing. The
// ground of the media tab's and the wings' scenes.
class NowPlayingScene {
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

    // `bundled` false: the helper is missing, so it never starts.
    explicit NowPlayingScene(bool bundled = true) {
        auto launcherOwned = std::make_unique<FakeHelperLauncher>();
        auto tasksOwned = std::make_unique<FakeBackgroundTasks>();
        launcher = launcherOwned.get();
        tasks = tasksOwned.get();
        launcher->bundled = bundled;
        service = std::make_unique<NowPlayingService>(NowPlayingService::Environment{
            clock, std::move(launcherOwned), std::make_unique<FakeNativePlayers>(),
            std::move(tasksOwned), [](const std::string&) { return std::nullopt; }, nullptr});
        service->attachLyrics(lyrics);
        service->start();
        if (bundled) {
            launcher->say("{\"type\":\"ready\"}\n");
        }
    }

    // One line of the helper, stamped now; its artwork decoded as the service does it.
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

    // The helper says nothing plays.
    void nothing() { launcher->say("{\"type\":\"nowPlaying\"}\n"); }

    // Answers the last lyrics fetch, if any, with synced lyrics whose first line, `first`, is
    // current for the first ten minutes.
    void answerLyrics(const std::string& first) {
        if (!fetcher.calls.empty()) {
            fetcher.calls.back()(LyricsState::synced({{0, first}, {600, "next"}}));
        }
    }

    // What was written to the helper, one command a line.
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
    FakeHelperLauncher* launcher = nullptr;
    FakeBackgroundTasks* tasks = nullptr;
    std::unique_ptr<NowPlayingService> service;
};

} // namespace orlet::test
