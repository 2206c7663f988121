#pragma once

#include "HUD/AudioState.h"
#include "HUDFakes.h"
#include "Media/views/MediaViewModel.h"
#include "NowPlayingScene.h"

#include <QStringList>

namespace orlet::test {

// The media tab's model on the real now playing and lyrics services over a played helper, with
// an output volume the test sets, on a manual clock. For the view tests and the gallery.
class MediaTabScene : public NowPlayingScene {
public:
    // `bundled` false: the helper is missing and the tab says so.
    explicit MediaTabScene(bool bundled = true) : NowPlayingScene(bundled) {}

    FakeSystemVolume volume;
    AudioState audio{volume};
    QStringList appsWithIcons;
    std::unique_ptr<MediaViewModel> model = std::make_unique<MediaViewModel>(
        MediaViewModel::Environment{*service, lyrics, audio, clock, [this](const QString& id) {
                                        return appsWithIcons.contains(id);
                                    }});
};

} // namespace orlet::test
