/*
 * Shows how long has passed since startedAt, refreshed by the tab's shared Ticker. It holds an
 * acquire on that beat only while it has a tab and is visible in a window. watching_ records that
 * hold, so every acquire is matched by exactly one release, and refresh does nothing while no hold
 * is taken.
 */
#include "Activity/views/ElapsedText.h"

#include "Activity/views/ActivityTabModel.h"
#include "Today/FocusTimer.h"

#include <QFont>
#include <algorithm>

namespace orlet {

ElapsedText::ElapsedText(QQuickItem* parent) : TabularText(parent) {
    setSize(11);
    setWeight(QFont::Medium);
    setColor(QColor::fromRgbF(1, 1, 1, 0.5));
}

// tab_ is a QPointer, so if the tab is already gone there is nothing to release.
ElapsedText::~ElapsedText() {
    if (watching_ && tab_) {
        tab_->elapsedBeat().release();
    }
}

QString ElapsedText::textAt(qint64 startedAtMs, qint64 nowMs) {
    // A start later than now counts as 0; for example, 65,400 ms gives 65 whole seconds for
    // FocusTimer::format.
    const qint64 seconds = std::max<qint64>(0, nowMs - startedAtMs) / 1000;
    return FocusTimer::format(static_cast<double>(seconds));
}

void ElapsedText::setTab(ActivityTabModel* tab) {
    if (tab == tab_) {
        return;
    }
    if (tab_) {
        if (watching_) {
            tab_->elapsedBeat().release();
            watching_ = false;
        }
        // Drops the old beat's ticked connection, so only the new tab's beat triggers refreshes.
        disconnect(&tab_->elapsedBeat(), nullptr, this, nullptr);
    }
    tab_ = tab;
    if (tab_) {
        connect(&tab_->elapsedBeat(), &Ticker::ticked, this, &ElapsedText::refresh);
    }
    // Re-evaluates the hold against the new tab using the current window, releasing or acquiring
    // as needed.
    updateWatch(window());
    refresh();
    emit tabChanged();
}

void ElapsedText::setStartedAt(qint64 startedAt) {
    if (startedAt != startedAt_) {
        startedAt_ = startedAt;
        refresh();
        emit startedAtChanged();
    }
}

void ElapsedText::itemChange(ItemChange change, const ItemChangeData& data) {
    TabularText::itemChange(change, data);
    if (change == ItemVisibleHasChanged) {
        updateWatch(window());
    } else if (change == ItemSceneChange) {
        // During a scene change the item's window() can still be the old one, so the new window in
        // data is used; it is null when the item is removed.
        updateWatch(data.window);
    }
}

// Shown in a window: the beat runs for this text; hidden or removed, it stops.
void ElapsedText::updateWatch(const QQuickWindow* shownIn) {
    const bool watch = tab_ && isVisible() && shownIn != nullptr;
    if (watch == watching_) {
        return;
    }
    watching_ = watch;
    if (watch) {
        tab_->elapsedBeat().acquire();
        refresh(); // the beat ticks only for its first watcher
    } else {
        tab_->elapsedBeat().release();
    }
}

void ElapsedText::refresh() {
    if (!tab_ || !watching_) {
        return;
    }
    // Now comes from the beat's own clock, the same clock that startedAt is measured on.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         tab_->elapsedBeat().now().time_since_epoch())
                         .count();
    setText(textAt(startedAt_, now));
}

} // namespace orlet
