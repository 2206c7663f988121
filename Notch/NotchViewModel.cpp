/*
 * Runs one notch's state machine. Pointer movements and calls schedule transitions on the injected
 * clock and run them through guarded setters. Each setter returns early when nothing changes,
 * records the animation before emitting, and calls notifyShape, which emits shapeChanged only when
 * the derived shape really moved. Pop-ups show on the closed notch; while it is open, levels go to
 * the header and a weather alert waits for the next collapse. Body size, radius and hit area are
 * recomputed from geometry, phase, transient, live activity and pop boost on every read.
 */
#include "Notch/NotchViewModel.h"

#include "Platform/Log.h"

#include <QPointer>

namespace orlet {

NotchViewModel::NotchViewModel(NotchGeometry geometry, Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)), geometry_(geometry),
      selectedTab_(env_.preferences.firstVisibleTab()),
      transientModel_(new TransientViewModel(
          {env_.clock, QLocale(), QTimeZone::systemTimeZone(), env_.hasIcon}, this)),
      headerLevelModel_(new TransientViewModel(
          {env_.clock, QLocale(), QTimeZone::systemTimeZone(), env_.hasIcon}, this)) {
    // Seeded with the starting shape so that the first notifyShape emits only on a real change.
    notifiedShape_ = shape();
}

// Pointer and transitions --------------------------------------------------------------------

void NotchViewModel::schedule(Clock::Duration delay, void (NotchViewModel::*action)()) {
    // The job dies with the model: the handle lives in a field.
    pendingTransition_ = env_.clock.schedule(delay, [this, action] { (this->*action)(); });
}

Clock::Duration NotchViewModel::expandDelay() const {
    // A hand-edited defaults file may hold anything; a minute is longer than any real choice.
    constexpr double longest = 60'000;
    const double milliseconds = env_.preferences.hoverDelayMs();
    // Written as !(x > 0) so that NaN, zero and negatives all open at once; 250.7 is truncated to
    // 250 ms, and 90000 is capped to 60000.
    if (!(milliseconds > 0)) {
        return Clock::Duration::zero();
    }
    return std::chrono::milliseconds(static_cast<long long>(std::min(milliseconds, longest)));
}

void NotchViewModel::pointerMoved(Point point) {
    const bool inside = hotRect().contains(point);
    // While a menu is open, even the hover state is frozen, so it still holds what it was before
    // the menu opened.
    if (isMenuOpen_) {
        return;
    }
    // Pinned open, only hovering follows the pointer; no transition is scheduled, so leaving never
    // closes the notch.
    if (isPinnedOpen_) {
        setHovering(inside);
        return;
    }
    // Crossing the hit area's edge stores the delayed open or close in pendingTransition_, which
    // expand and collapse cancel when they run.
    if (inside != isHovering_) {
        setHovering(inside);
        if (inside) {
            schedule(expandDelay(), &NotchViewModel::expand);
        } else {
            schedule(collapseDelay, &NotchViewModel::collapse);
        }
        return;
    }
    // Catches an open notch the pointer is outside of without ever having hovered it. After expand
    // without hover at time t, a movement outside at t+1000 ms does nothing, while one at t+1600
    // ms schedules the close.
    if (!inside && isExpanded() && !pendingTransition_.isPending() &&
        env_.clock.now() > programmaticOpenGrace_) {
        schedule(collapseDelay, &NotchViewModel::collapse);
    }
}

void NotchViewModel::expand() {
    // Cancelled first, so a close scheduled by the pointer cannot undo this open.
    pendingTransition_.cancel();
    if (isExpanded()) {
        return;
    }
    // The pop-up is cleared below, so its scheduled removal has nothing left to do.
    transientTask_.cancel();
    if (transient_ && transient_->isWeather() && env_.preferences.isVisible(NotchTab::weather) &&
        selectedTab_ != NotchTab::weather) {
        setSelectedTab(NotchTab::weather, Animation::none);
    }
    setTransient(std::nullopt, Animation::none);
    // The grace period applies only to opens not caused by hovering, giving the pointer time to
    // arrive.
    if (!isHovering_) {
        programmaticOpenGrace_ = env_.clock.now() + programmaticOpenGrace;
    }
    // A tab hidden since it was selected falls back to the first visible one.
    if (!env_.preferences.isVisible(selectedTab_)) {
        setSelectedTab(env_.preferences.firstVisibleTab(), Animation::none);
    }
    // Haptics only for opens the pointer caused.
    if (isHovering_ && env_.preferences.haptics() && env_.hapticPulse) {
        env_.hapticPulse();
    }
    setPhase(Phase::expanded, Animation::open);
}

void NotchViewModel::collapse() {
    pendingTransition_.cancel();
    // Pinning and the header level are cleared even when the notch is already closed.
    setPinnedOpen(false);
    setHeaderLevel(std::nullopt, Animation::none);
    if (!isExpanded()) {
        return;
    }
    setPhase(Phase::collapsed, Animation::close);
    if (pendingLarge_) {
        // Moving out of the optional leaves it engaged, so it is reset explicitly.
        TransientActivity alert = *std::move(pendingLarge_);
        pendingLarge_.reset();
        // Not cancellable on purpose; the pointer guards against a model that is gone.
        env_.clock
            .schedule(deferredAlertDelay,
                      [model = QPointer<NotchViewModel>(this), alert = std::move(alert)] {
                          if (model && !model->isExpanded()) {
                              model->show(alert);
                          }
                      })
            .detach();
    }
}

void NotchViewModel::select(NotchTab tab) {
    setSelectedTab(tab, Animation::tab);
}

void NotchViewModel::select(QmlNotch::Tab tab) {
    if (const std::optional<NotchTab> chosen = fromQml(tab)) {
        select(*chosen);
    }
}

void NotchViewModel::setLiveActivity(std::optional<LiveActivity> activity) {
    if (activity == liveActivity_) {
        return;
    }
    // A new activity makes the closed notch pop; removing one does not.
    setAnimation(Animation::open);
    liveActivity_ = activity;
    emit liveActivityChanged();
    notifyShape();
    if (activity) {
        pop();
    }
}

// Transients ----------------------------------------------------------------------------------

void NotchViewModel::show(const TransientActivity& activity) {
    // While open, a level shows in the header for its duration, a weather alert is kept for after
    // the close, and any other kind is dropped.
    if (isExpanded()) {
        if (activity.isLevel()) {
            setHeaderLevel(activity, Animation::none);
            transientTask_ = env_.clock.schedule(activity.duration(), [this] {
                setHeaderLevel(std::nullopt, Animation::headerFade);
            });
        } else if (activity.isWeather()) {
            pendingLarge_ = activity;
        }
        return;
    }
    // A pop-up of the same kind is replaced in place with no animation and no pop; levels never
    // pop.
    if (activity.isSameKind(transient_)) {
        setTransient(activity, Animation::none);
    } else {
        setTransient(activity, Animation::open);
        if (!activity.isLevel()) {
            pop();
        }
    }
    transientTask_ = env_.clock.schedule(activity.duration(),
                                         [this] { setTransient(std::nullopt, Animation::close); });
}

void NotchViewModel::pop() {
    if (isExpanded()) {
        return;
    }
    // Cancelling first means repeated pops keep the boost until 320 ms after the latest one; the
    // boost adds 14 points of width and 3.5 of height.
    popTask_.cancel();
    setPopBoost(popGrowth, Animation::pop);
    popTask_ = env_.clock.schedule(popDuration, [this] { setPopBoost(0, Animation::close); });
}

// Setters ---------------------------------------------------------------------------------------

void NotchViewModel::setGeometry(const NotchGeometry& geometry) {
    if (geometry == geometry_) {
        return;
    }
    geometry_ = geometry;
    emit geometryChanged();
    notifyShape();
}

void NotchViewModel::setPinnedOpen(bool pinned) {
    if (pinned == isPinnedOpen_) {
        return;
    }
    isPinnedOpen_ = pinned;
    emit pinnedOpenChanged();
}

void NotchViewModel::setMenuOpen(bool open) {
    if (open == isMenuOpen_) {
        return;
    }
    isMenuOpen_ = open;
    emit menuOpenChanged();
}

void NotchViewModel::setPhase(Phase phase, Animation animation) {
    if (phase == phase_) {
        return;
    }
    // The animation is set before the change is emitted, so views read it together with the new
    // phase.
    setAnimation(animation);
    phase_ = phase;
    emit phaseChanged();
    notifyShape();
    // After the shape, whose input region is then on its way: a desktop test where no
    // screenshot can be taken follows the pointer's effect here.
    qCDebug(logApp()) << (phase == Phase::expanded ? "The notch opens" : "The notch closes");
}

void NotchViewModel::setHovering(bool hovering) {
    if (hovering == isHovering_) {
        return;
    }
    isHovering_ = hovering;
    emit hoveringChanged();
}

void NotchViewModel::setPopBoost(double boost, Animation animation) {
    if (boost == popBoost_) {
        return;
    }
    setAnimation(animation);
    popBoost_ = boost;
    emit popBoostChanged();
    notifyShape();
}

void NotchViewModel::setTransient(std::optional<TransientActivity> activity, Animation animation) {
    if (activity == transient_) {
        return;
    }
    setAnimation(animation);
    const bool had = transient_.has_value();
    transient_ = std::move(activity);
    // The child model is updated before the signals, so views reading it see the new pop-up;
    // hasTransientChanged fires only when presence flips.
    transientModel_->set(transient_);
    emit transientChanged();
    if (had != transient_.has_value()) {
        emit hasTransientChanged();
    }
    notifyShape();
}

void NotchViewModel::setHeaderLevel(std::optional<TransientActivity> activity,
                                    Animation animation) {
    if (activity == headerLevel_) {
        return;
    }
    // No notifyShape here: the shape does not depend on the header level.
    setAnimation(animation);
    const bool had = headerLevel_.has_value();
    headerLevel_ = std::move(activity);
    headerLevelModel_->set(headerLevel_);
    emit headerLevelChanged();
    if (had != headerLevel_.has_value()) {
        emit hasHeaderLevelChanged();
    }
}

void NotchViewModel::setSelectedTab(NotchTab tab, Animation animation) {
    if (tab == selectedTab_) {
        return;
    }
    setAnimation(animation);
    selectedTab_ = tab;
    emit selectedTabChanged();
}

void NotchViewModel::notifyShape() {
    const Shape now = shape();
    // Comparing the whole Shape lets several setters call this while emitting at most once per
    // real change.
    if (now != notifiedShape_) {
        notifiedShape_ = now;
        emit shapeChanged();
    }
}

void NotchViewModel::setAnimation(Animation animation) {
    if (animation == animation_) {
        return;
    }
    animation_ = animation;
    emit animationChanged();
}

// Derived values ----------------------------------------------------------------------------

bool NotchViewModel::usesOpenShape() const {
    return isExpanded() || (transient_ && transient_->isWeather());
}

Size NotchViewModel::bodySize() const {
    // The order sets precedence: open, then a weather pop-up, then any pop-up, then lyrics, then
    // the live activity kind.
    if (isExpanded()) {
        return {560, 196};
    }
    if (transient_ && transient_->isWeather()) {
        return {440, 156};
    }
    const double w = geometry_.notchSize.width;
    const double h = geometry_.notchSize.height;
    Size base{w, h};
    if (transient_) {
        base = {w + 208, h};
    } else if (liveActivity_ == LiveActivity::nowPlaying && env_.lyricsShowOnNotch &&
               env_.lyricsShowOnNotch()) {
        // For a 180 by 32 notch playing with lyrics: 380 by 58, or 394 by 61.5 at a full pop boost
        // of 14.
        base = {w + 200, h + 26};
    } else if (!liveActivity_) {
        base = {w, h};
    } else if (liveActivity_ == LiveActivity::agent) {
        base = {w + 168, h};
    } else {
        base = {w + 128, h};
    }
    return {base.width + popBoost_, base.height + popBoost_ * 0.25};
}

double NotchViewModel::bottomRadius() const {
    if (isExpanded()) {
        // Open, the injected corner style decides; without one it is 26.
        return env_.openBottomRadius ? env_.openBottomRadius() : 26;
    }
    return usesOpenShape() ? 26 : 12;
}

Rect NotchViewModel::hotRect() const {
    const Rect& f = geometry_.screenFrame;
    const Size body = bodySize();
    const double pad = usesOpenShape() ? 32 : 12;
    // Centred on the screen frame's midX and ending at its maxY. A closed 180 by 32 body gives an
    // area 192 by 32, and insetting by -8 makes it 208 by 48.
    const Rect area{f.midX() - (body.width + pad) / 2, f.maxY() - body.height, body.width + pad,
                    body.height};
    const double grow = isExpanded() ? 2 : 8;
    return area.insetBy(-grow, -grow);
}

QmlNotchAnimation::Animation NotchViewModel::qmlAnimation() const {
    switch (animation_) {
    case Animation::none:
        return QmlNotchAnimation::Animation::None;
    case Animation::open:
        return QmlNotchAnimation::Animation::Open;
    case Animation::close:
        return QmlNotchAnimation::Animation::Close;
    case Animation::pop:
        return QmlNotchAnimation::Animation::Pop;
    case Animation::tab:
        return QmlNotchAnimation::Animation::Tab;
    case Animation::headerFade:
        return QmlNotchAnimation::Animation::HeaderFade;
    }
    // Reached only for a value outside the enumerators.
    return QmlNotchAnimation::Animation::None;
}

} // namespace orlet
