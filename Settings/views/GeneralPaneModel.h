#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace orlet {

class AppSettings;

// What the General pane shows and writes: launch at login, the tray icon, the notch's own
// switches and the hover delay. Follows changes made elsewhere while the pane is open.
class GeneralPaneModel : public QObject {
    Q_OBJECT
    // clang-format off
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged) ///< the autostart entry's actual state
    Q_PROPERTY(bool showMenuBarIcon READ showMenuBarIcon WRITE setShowMenuBarIcon NOTIFY showMenuBarIconChanged)
    Q_PROPERTY(bool showOnAllDisplays READ showOnAllDisplays WRITE setShowOnAllDisplays NOTIFY notchChanged)
    Q_PROPERTY(bool demoLiveActivity READ demoLiveActivity WRITE setDemoLiveActivity NOTIFY notchChanged)
    Q_PROPERTY(int hoverStep READ hoverStep WRITE setHoverStep NOTIFY hoverDelayChanged) ///< slider position, 0..12, 50 ms each
    Q_PROPERTY(QString hoverDelayText READ hoverDelayText NOTIFY hoverDelayChanged) ///< "150 ms"
    // clang-format on

public:
    static constexpr int hoverStepMs = 50;
    static constexpr int hoverMaxMs = 600;
    static constexpr int hoverSteps = hoverMaxMs / hoverStepMs;

    // A switch the notch owns.
    struct Switch {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };

    struct Environment {
        AppSettings& settings;
        Switch showOnAllDisplays;
        Switch demoLiveActivity;
    };

    explicit GeneralPaneModel(Environment environment, QObject* parent = nullptr);

    // The slider position nearest to a stored delay, in 0..hoverSteps.
    static int stepFor(double milliseconds);

    bool launchAtLogin() const;
    void setLaunchAtLogin(bool enabled);
    bool showMenuBarIcon() const;
    void setShowMenuBarIcon(bool shown);
    bool showOnAllDisplays() const;
    void setShowOnAllDisplays(bool value);
    bool demoLiveActivity() const;
    void setDemoLiveActivity(bool value);
    int hoverStep() const;
    // Out-of-range positions are clamped, so only multiples of 50 in 0..600 are ever written.
    void setHoverStep(int step);
    QString hoverDelayText() const;

public slots:
    // The notch changed one of its switches itself.
    void notchSwitchesChanged() { emit notchChanged(); }

signals:
    void launchAtLoginChanged();
    void showMenuBarIconChanged();
    void notchChanged();
    void hoverDelayChanged();

private:
    Environment env_;
};

} // namespace orlet
