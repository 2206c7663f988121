#pragma once

#include "Notch/NotchGeometry.h"
#include "Notch/NotchPreferences.h"
#include "Notch/QmlNotchAnimation.h"
#include "Notch/TransientViewModel.h"
#include "Platform/Clock.h"
#include "Platform/NotchTab.h"
#include "Platform/QmlNotch.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>
#include <optional>

namespace orlet {

// The state machine of one display's notch: open or closed, hovered, the selected tab, the
// live activity in the wings, the transient popping up, and the body size and hit area that
// follow. Every timing rule of the notch lives here, on the injected clock.
class NotchViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the notch's window controller")
    // clang-format off
    Q_PROPERTY(bool expanded READ isExpanded NOTIFY phaseChanged) ///< open or closed; closed at first
    Q_PROPERTY(bool hovering READ isHovering NOTIFY hoveringChanged) ///< pointer in hotRect as last reported; false at first
    Q_PROPERTY(double popBoost READ popBoost NOTIFY popBoostChanged) ///< points, 0 at rest
    Q_PROPERTY(orlet::QmlNotch::Tab selectedTab READ qmlSelectedTab NOTIFY selectedTabChanged) ///< the open notch's tab; the first visible one at first
    Q_PROPERTY(orlet::QmlNotch::LiveActivity liveActivity READ qmlLiveActivity NOTIFY liveActivityChanged) ///< the closed notch's wings; None for none
    Q_PROPERTY(bool pinnedOpen READ isPinnedOpen WRITE setPinnedOpen NOTIFY pinnedOpenChanged) ///< the pointer leaving does not close; false at first
    Q_PROPERTY(bool menuOpen READ isMenuOpen NOTIFY menuOpenChanged) ///< pointer input ignored; false at first
    Q_PROPERTY(bool hasTransient READ hasTransient NOTIFY hasTransientChanged) ///< a pop-up shows on the closed notch
    Q_PROPERTY(orlet::TransientViewModel* transient READ transientModel CONSTANT) ///< the pop-up on the closed notch; kind None without one
    Q_PROPERTY(bool hasHeaderLevel READ hasHeaderLevel NOTIFY hasHeaderLevelChanged) ///< a level shows in the open header
    Q_PROPERTY(orlet::TransientViewModel* headerLevel READ headerLevelModel CONSTANT) ///< the level in the open header; kind None without one
    Q_PROPERTY(double bodyWidth READ bodyWidth NOTIFY shapeChanged) ///< points
    Q_PROPERTY(double bodyHeight READ bodyHeight NOTIFY shapeChanged) ///< points
    Q_PROPERTY(double bottomRadius READ bottomRadius NOTIFY shapeChanged) ///< points
    Q_PROPERTY(bool usesOpenShape READ usesOpenShape NOTIFY shapeChanged) ///< open, or a weather alert pops up
    Q_PROPERTY(double topRadius READ topRadius NOTIFY shapeChanged) ///< points the ears reach out, and the body's side padding: 16 for the open shape, else 6
    Q_PROPERTY(orlet::QmlNotchAnimation::Animation animation READ qmlAnimation NOTIFY animationChanged) ///< of the latest change; None at first
    Q_PROPERTY(double notchWidth READ notchWidth NOTIFY geometryChanged) ///< points, the camera housing the wings flank
    Q_PROPERTY(double notchHeight READ notchHeight NOTIFY geometryChanged) ///< points, the height of the closed notch and of its wings
    // clang-format on

public:
    enum class Phase { collapsed, expanded };

    // Which animation the views apply to the latest change.
    enum class Animation { none, open, close, pop, tab, headerFade };

    struct Environment {
        Clock& clock;
        const NotchPreferences& preferences;
        std::function<bool()> lyricsShowOnNotch;  ///< empty: lyrics never show on the notch
        std::function<double()> openBottomRadius; ///< empty: the round corner style, 26
        std::function<void()> hapticPulse;        ///< empty: no haptics on this platform
        // Whether an application has an icon that draws; empty: none has, pop-ups show the
        // fallback.
        std::function<bool(const QString& desktopId)> hasIcon;
    };

    static constexpr std::chrono::milliseconds collapseDelay{220};
    static constexpr std::chrono::milliseconds programmaticOpenGrace{1500};
    static constexpr std::chrono::milliseconds popDuration{320};
    static constexpr std::chrono::milliseconds deferredAlertDelay{450};
    static constexpr double popGrowth = 14;

    NotchViewModel(NotchGeometry geometry, Environment environment, QObject* parent = nullptr);

    // Input.
    void pointerMoved(Point point);
    Q_INVOKABLE void expand();
    Q_INVOKABLE void collapse();
    void select(NotchTab tab);
    // A tab button; a number that names no tab selects nothing.
    Q_INVOKABLE void select(orlet::QmlNotch::Tab tab);
    void setLiveActivity(std::optional<LiveActivity> activity);
    void show(const TransientActivity& activity);
    void pop();
    void setGeometry(const NotchGeometry& geometry);
    void setPinnedOpen(bool pinned);
    void setMenuOpen(bool open);
    // The lyrics or the corner style changed: the body's size and radius are read again.
    void refreshShape() { notifyShape(); }

    // State.
    const NotchGeometry& geometry() const { return geometry_; }
    Phase phase() const { return phase_; }
    bool isExpanded() const { return phase_ == Phase::expanded; }
    bool isHovering() const { return isHovering_; }
    double popBoost() const { return popBoost_; }
    NotchTab selectedTab() const { return selectedTab_; }
    std::optional<LiveActivity> liveActivity() const { return liveActivity_; }
    bool isPinnedOpen() const { return isPinnedOpen_; }
    bool isMenuOpen() const { return isMenuOpen_; }
    const std::optional<TransientActivity>& transient() const { return transient_; }
    bool hasTransient() const { return transient_.has_value(); }
    const std::optional<TransientActivity>& headerLevel() const { return headerLevel_; }
    bool hasHeaderLevel() const { return headerLevel_.has_value(); }
    const std::optional<TransientActivity>& pendingLarge() const { return pendingLarge_; }
    bool hasPendingTransition() const { return pendingTransition_.isPending(); }
    Animation animation() const { return animation_; }

    // Derived on every read; cheap and allocation-free, read on every pointer movement.
    bool usesOpenShape() const;
    double topRadius() const { return usesOpenShape() ? 16 : 6; }
    Size bodySize() const;
    double bodyWidth() const { return bodySize().width; }
    double bodyHeight() const { return bodySize().height; }
    double notchWidth() const { return geometry_.notchSize.width; }
    double notchHeight() const { return geometry_.notchSize.height; }
    double bottomRadius() const;
    Rect hotRect() const;

    QmlNotch::Tab qmlSelectedTab() const { return toQml(selectedTab_); }
    QmlNotch::LiveActivity qmlLiveActivity() const { return toQml(liveActivity_); }
    QmlNotchAnimation::Animation qmlAnimation() const;
    TransientViewModel* transientModel() const { return transientModel_; }
    TransientViewModel* headerLevelModel() const { return headerLevelModel_; }

signals:
    void phaseChanged();
    void hoveringChanged();
    void popBoostChanged();
    void selectedTabChanged();
    void liveActivityChanged();
    void pinnedOpenChanged();
    void menuOpenChanged();
    // Every new transient or header level, also one that replaces another in place.
    void transientChanged();
    void headerLevelChanged();
    void hasTransientChanged();
    void hasHeaderLevelChanged();
    void geometryChanged();
    void shapeChanged();
    void animationChanged();

private:
    void schedule(Clock::Duration delay, void (NotchViewModel::*action)());
    Clock::Duration expandDelay() const;
    void setPhase(Phase phase, Animation animation);
    void setHovering(bool hovering);
    void setPopBoost(double boost, Animation animation);
    void setTransient(std::optional<TransientActivity> activity, Animation animation);
    void setHeaderLevel(std::optional<TransientActivity> activity, Animation animation);
    void setSelectedTab(NotchTab tab, Animation animation);
    void setAnimation(Animation animation);
    // Tells shape observers when the body's size, radius or open shape moved.
    void notifyShape();

    struct Shape {
        Size body;
        double bottomRadius = 0;
        bool usesOpenShape = false;
        bool operator==(const Shape&) const = default;
    };
    Shape shape() const { return {bodySize(), bottomRadius(), usesOpenShape()}; }

    Environment env_;
    NotchGeometry geometry_;
    Phase phase_ = Phase::collapsed;
    bool isHovering_ = false;
    double popBoost_ = 0;
    NotchTab selectedTab_;
    std::optional<LiveActivity> liveActivity_;
    bool isPinnedOpen_ = false;
    bool isMenuOpen_ = false;
    std::optional<TransientActivity> transient_;
    std::optional<TransientActivity> headerLevel_;
    DelayedJob pendingTransition_;
    DelayedJob popTask_;
    DelayedJob transientTask_;
    Clock::TimePoint programmaticOpenGrace_ = Clock::TimePoint::min();
    std::optional<TransientActivity> pendingLarge_;
    Animation animation_ = Animation::none;
    Shape notifiedShape_;
    // Children that follow transient_ and headerLevel_.
    TransientViewModel* const transientModel_;
    TransientViewModel* const headerLevelModel_;
};

} // namespace orlet
