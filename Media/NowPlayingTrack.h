#pragma once

#include "Media/NowPlayingInfo.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>
#include <optional>

namespace orlet {

// What is playing as the views read it: texts and numbers, with an explicit flag for nothing.
// Two are equal exactly when the infos behind them are.
class NowPlayingTrack {
    Q_GADGET
    QML_VALUE_TYPE(nowPlayingTrack)
    QML_UNCREATABLE("Made by the now playing service")
    // clang-format off
    Q_PROPERTY(bool present READ isPresent) ///< false when nothing is shown; every other field is then empty
    Q_PROPERTY(QString title READ title) ///< never "" while present
    Q_PROPERTY(QString artist READ artist) ///< "" when unknown
    Q_PROPERTY(QString album READ album) ///< "" when unknown
    Q_PROPERTY(QString byline READ byline) ///< the artist and album that exist, joined by " · "; "" for neither
    Q_PROPERTY(double duration READ duration) ///< seconds; 0 when unknown (a live stream)
    Q_PROPERTY(bool isPlaying READ isPlaying) ///< false while paused or absent
    Q_PROPERTY(QString appID READ appID) ///< desktop id of the playing application; "" when unknown
    // clang-format on

public:
    NowPlayingTrack() = default;
    explicit NowPlayingTrack(std::optional<NowPlayingInfo> info) : info_(std::move(info)) {}

    bool isPresent() const { return info_.has_value(); }
    QString title() const;
    QString artist() const;
    QString album() const;
    QString byline() const;
    double duration() const;
    bool isPlaying() const { return info_ && info_->isPlaying; }
    QString appID() const;

    bool operator==(const NowPlayingTrack&) const = default;

private:
    std::optional<NowPlayingInfo> info_;
};

} // namespace orlet
