/*
 * A value type for what the lyrics views show: one of six cases, built only through the named
 * factories. The private constructor is the only way to set lines, and only `synced` passes any.
 * Q_GADGET and the metatype declaration let Qt carry it in a QVariant and expose its Case enum.
 */
#pragma once

#include "Media/LyricLine.h"

#include <QMetaType>
#include <QObject>
#include <vector>

namespace orlet {

// What the lyrics views show. Only `synced` carries lines, so field-wise equality is "same case,
// and for synced the same lines".
class LyricsState {
    Q_GADGET

public:
    enum class Case { synced, off, loading, notFound, unsynced, failed };
    Q_ENUM(Case)

    LyricsState() = default;
    static LyricsState synced(std::vector<LyricLine> lines) {
        return LyricsState(Case::synced, std::move(lines));
    }
    static LyricsState off() { return LyricsState(Case::off); }
    static LyricsState loading() { return LyricsState(Case::loading); }
    static LyricsState notFound() { return LyricsState(Case::notFound); }
    static LyricsState unsynced() { return LyricsState(Case::unsynced); }
    static LyricsState failed() { return LyricsState(Case::failed); }

    Case kind() const { return kind_; }
    bool isSynced() const { return kind_ == Case::synced; }
    const std::vector<LyricLine>& lines() const { return lines_; }

    bool operator==(const LyricsState&) const = default;

private:
    explicit LyricsState(Case kind, std::vector<LyricLine> lines = {})
        : kind_(kind), lines_(std::move(lines)) {}

    // A default-constructed state is off with no lines, so it compares equal to off().
    Case kind_ = Case::off;
    std::vector<LyricLine> lines_;
};

} // namespace orlet

Q_DECLARE_METATYPE(orlet::LyricsState)
