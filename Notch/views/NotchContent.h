#pragma once

#include "Activity/views/ActivityTabModel.h"
#include "Activity/views/AgentWingModel.h"
#include "Awake/views/AwakeButtonModel.h"
#include "Awake/views/AwakeWingModel.h"
#include "Media/views/MediaViewModel.h"
#include "Media/views/NowPlayingWingModel.h"
#include "Notch/NotchBackgroundStyle.h"
#include "Notch/NotchViewModel.h"
#include "Platform/QmlNotch.h"
#include "Shelf/views/ShelfViewModel.h"
#include "System/views/CpuWingModel.h"
#include "System/views/SystemTabViewModel.h"
#include "Today/views/TimerWingModel.h"
#include "Today/views/TodayViewModel.h"
#include "Weather/views/WeatherViewModel.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace orlet {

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
    Q_PROPERTY(orlet::MediaViewModel* media READ media NOTIFY openViewsChanged) ///< null without the service, as are the other tabs
    Q_PROPERTY(orlet::SystemTabViewModel* system READ system NOTIFY openViewsChanged)
    Q_PROPERTY(orlet::ShelfViewModel* shelf READ shelf NOTIFY openViewsChanged)
    Q_PROPERTY(orlet::TodayViewModel* today READ today NOTIFY openViewsChanged)
    Q_PROPERTY(orlet::WeatherViewModel* weather READ weather NOTIFY openViewsChanged)
    Q_PROPERTY(orlet::ActivityTabModel* activity READ activity NOTIFY openViewsChanged)
    Q_PROPERTY(orlet::AwakeButtonModel* awakeButton READ awakeButton NOTIFY openViewsChanged)
    // clang-format on

public:
    struct Environment {
        // Whether the panel of `model` is the one that opens windows for the notch.
        std::function<bool(const NotchViewModel& model)> isPrimary;
        std::function<void()> openSettings;
        // An open notch appeared or went: what it shows is kept current only while one is open.
        std::function<void()> openNotchAppeared;
        std::function<void()> openNotchDisappeared;
        // Files dropped on an open notch, for the shelf.
        std::function<void(const QList<QUrl>& files)> dropFiles;
        // A right click on the body: the application's menu, where no tray icon offers it.
        std::function<void()> showMenu;
    };

    // The models of the wings; the application's, outliving this object.
    struct Wings {
        NowPlayingWingModel* nowPlaying = nullptr;
        TimerWingModel* timer = nullptr;
        CpuWingModel* cpu = nullptr;
        AwakeWingModel* awake = nullptr;
        AgentWingModel* agent = nullptr;
    };

    // The models of the open notch's tabs and header; the application's, outliving this object.
    struct OpenViews {
        MediaViewModel* media = nullptr;
        SystemTabViewModel* system = nullptr;
        ShelfViewModel* shelf = nullptr;
        TodayViewModel* today = nullptr;
        WeatherViewModel* weather = nullptr;
        ActivityTabModel* activity = nullptr;
        AwakeButtonModel* awakeButton = nullptr;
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
    // The tab's title as its row gives it; "" when it is hidden.
    Q_INVOKABLE QString tabTitle(orlet::QmlNotch::Tab tab) const;
    // The view a tab shows: "media", "system", "shelf", "today", "weather", "activity", or
    // "placeholder" (its title and symbol) for want of its own view or service.
    Q_INVOKABLE QString tabView(orlet::QmlNotch::Tab tab) const;
    // What a tab without its own view says under its title.
    Q_INVOKABLE static QString placeholderDetail(orlet::QmlNotch::Tab tab);
    // The gear: the settings window, opened by the panel clicked.
    Q_INVOKABLE void openSettings();
    // A right click on the body.
    Q_INVOKABLE void showMenu();
    QColor accent() const { return accent_; }
    void setAccent(const QColor& accent);

    void setOpenViews(const OpenViews& views);
    MediaViewModel* media() const { return open_.media; }
    SystemTabViewModel* system() const { return open_.system; }
    ShelfViewModel* shelf() const { return open_.shelf; }
    TodayViewModel* today() const { return open_.today; }
    WeatherViewModel* weather() const { return open_.weather; }
    ActivityTabModel* activity() const { return open_.activity; }
    AwakeButtonModel* awakeButton() const { return open_.awakeButton; }

    // Each open notch says when it appears and goes, in pairs.
    Q_INVOKABLE void openNotchAppeared();
    Q_INVOKABLE void openNotchDisappeared();
    // A file drag came over an open notch: its shelf tab comes forward to take it.
    Q_INVOKABLE void fileDragEntered(orlet::NotchViewModel* notch);
    // Files dropped on an open notch; anything that is not a local file is left out.
    Q_INVOKABLE void dropFiles(const QList<QUrl>& urls);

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
    void openViewsChanged();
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
    OpenViews open_;

    QVariant tabData(QmlNotch::Tab tab, const QByteArray& role) const;
};

} // namespace orlet
