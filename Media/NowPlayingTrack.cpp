/*
 * Reads a track's texts and numbers from its optional info. A missing info or field becomes an
 * empty string or zero, and the byline joins whichever of artist and album are non-empty.
 */
#include "Media/NowPlayingTrack.h"

#include <QStringList>

namespace orlet {
namespace {

QString text(const std::optional<std::string>& value) {
    return value ? QString::fromStdString(*value) : QString();
}

} // namespace

QString NowPlayingTrack::title() const {
    return info_ ? QString::fromStdString(info_->title) : QString();
}

QString NowPlayingTrack::artist() const {
    return info_ ? text(info_->artist) : QString();
}

QString NowPlayingTrack::album() const {
    return info_ ? text(info_->album) : QString();
}

QString NowPlayingTrack::byline() const {
    QStringList parts;
    // Example: artist "A" with no album gives "A", and both empty give "".
    for (const QString& part : {artist(), album()}) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    return parts.join(QStringLiteral(" \u00b7 "));
}

double NowPlayingTrack::duration() const {
    return info_ ? info_->duration.value_or(0) : 0;
}

QString NowPlayingTrack::appID() const {
    return info_ ? text(info_->appBundleID) : QString();
}

} // namespace orlet
