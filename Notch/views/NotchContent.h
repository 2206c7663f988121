#pragma once

#include "Activity/views/AgentWingModel.h"
#include "Awake/views/AwakeWingModel.h"
#include "Media/views/NowPlayingWingModel.h"
#include "Notch/NotchBackgroundStyle.h"
#include "Platform/QmlNotch.h"
#include "System/views/CpuWingModel.h"
#include "Today/views/TimerWingModel.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace orlet {

class NotchViewModel;

// What every notch panel shows besides its own state: the look of the surface and the models
// of the wings. The application builds one, keeps it current from its services and hands it to
// each panel, so the notch's views never reach a service themselves.
class NotchContent : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the application")
    // clang-format off
    Q_PROPERTY(orlet::NotchBackgroundStyle::Surface surface READ surface NOTIFY lookChanged)
    Q_PROPERTY(orlet::NotchBackgroundStyle::Edge edge READ edge NOTIFY lookChanged)
    Q_PROPERTY(QColor surfaceTint READ surfaceTint NOTIFY lookChanged)
    Q_PROPERTY(QColor musicTint READ musicTint NOTIFY musicTintChanged) ///< the playing artwork's tint; invalid without one or without a track
    Q_PROPERTY(orlet::NowPlayingWingModel* nowPlaying READ nowPlaying CONSTANT) ///< null without the service, as are the other wings
    Q_PROPERTY(orlet::TimerWingModel* timer READ timer CONSTANT)
    Q_PROPERTY(orlet::CpuWingModel* cpu READ cpu CONSTANT)
    Q_PROPERTY(orlet::AwakeWingModel* awake READ awake CONSTANT)
    Q_PROPERTY(orlet::AgentWingModel* agent READ agent CONSTANT)
    Q_PROPERTY(QObject* tabs READ tabsObject CONSTANT) ///< the visible tabs in order (roles tab, name, title, symbol); null: none
    Q_PROPERTY(QColor accent READ accent NOTIFY accentChanged) ///< the open notch's accent; blue at first
    // clang-format on

public:
    struct Environment {
        // Whether the panel of `model` is the one that opens windows for the notch.
        std::function<bool(const NotchViewModel& model)> isPrimary;
        std::function<void()> openSettings;
    };

    // The models of the wings; the application's, outliving this object.
    struct Wings {
        NowPlayingWingModel* nowPlaying = nullptr;
        TimerWingModel* timer = nullptr;
        CpuWingModel* cpu = nullptr;
        AwakeWingModel* awake = nullptr;
        AgentWingModel* agent = nullptr;
    };

    explicit NotchContent(Environment environment = {}, QObject* parent = nullptr)
        : NotchContent(std::move(environment), Wings{}, parent) {}
    NotchContent(Environment environment, Wings wings, QObject* parent = nullptr);

    // The tab bar's rows: the application's settings keep them, outliving this object.
    QAbstractItemModel* tabs() const { return tabs_; }
    QObject* tabsObject() const { return tabs_; }
    void setTabs(QAbstractItemModel* tabs) { tabs_ = tabs; }
    // The row of `tab` in the tab bar; -1 when it is hidden.
    Q_INVOKABLE int tabIndex(orlet::QmlNotch::Tab tab) const;
    // The tab's title and symbol as its row gives them; "" when it is hidden.
    Q_INVOKABLE QString tabTitle(orlet::QmlNotch::Tab tab) const;
    Q_INVOKABLE QString tabSymbol(orlet::QmlNotch::Tab tab) const;
    // What a tab without its own view says under its title.
    Q_INVOKABLE static QString placeholderDetail(orlet::QmlNotch::Tab tab);
    // The gear: the settings window, opened by the panel clicked.
    Q_INVOKABLE void openSettings();
    QColor accent() const { return accent_; }
    void setAccent(const QColor& accent);

    NowPlayingWingModel* nowPlaying() const { return wings_.nowPlaying; }
    TimerWingModel* timer() const { return wings_.timer; }
    CpuWingModel* cpu() const { return wings_.cpu; }
    AwakeWingModel* awake() const { return wings_.awake; }
    AgentWingModel* agent() const { return wings_.agent; }

    NotchBackgroundStyle::Surface surface() const { return surface_; }
    NotchBackgroundStyle::Edge edge() const { return edge_; }
    QColor surfaceTint() const { return surfaceTint_; }
    void setLook(NotchBackgroundStyle::Surface surface, NotchBackgroundStyle::Edge edge,
                 const QColor& surfaceTint);
    QColor musicTint() const { return musicTint_; }
    void setMusicTint(const QColor& tint);

    // The artwork's glow under the open notch while it shows the media tab of a playing track.
    Q_INVOKABLE QColor glowTint(bool expanded, orlet::QmlNotch::Tab tab,
                                const QColor& musicTint) const;

    // The coordinator asked for the settings window: the primary display's panel opens it.
    void requestSettings();
    // Called by each panel when it hears settingsRequested().
    void panelHeardSettingsRequest(const NotchViewModel& model);

signals:
    void lookChanged();
    void musicTintChanged();
    void accentChanged();
    void settingsRequested();

private:
    Environment env_;
    Wings wings_;
    NotchBackgroundStyle::Surface surface_ = NotchBackgroundStyle::Surface::Black;
    NotchBackgroundStyle::Edge edge_ = NotchBackgroundStyle::Edge::None;
    QColor surfaceTint_ = QColor::fromRgbF(0.04f, 0.52f, 1.0f);
    QColor musicTint_;
    QPointer<QAbstractItemModel> tabs_;
    QColor accent_ = QColor::fromRgbF(0.04f, 0.52f, 1.0f);

    QVariant tabData(QmlNotch::Tab tab, const QByteArray& role) const;
};

} // namespace orlet
