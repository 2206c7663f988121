#pragma once

#include <QObject>
#include <QString>
#include <array>

namespace orlet {

class DefaultsStore;
class HUDController;

// What the HUD & Alerts pane shows and writes: four switches kept in the defaults, each change
// handed to the HUD controller, and whether the controller holds the keys.
class HUDPaneModel : public QObject {
    Q_OBJECT
    // clang-format off
    Q_PROPERTY(bool showHUD READ showHUD WRITE setShowHUD NOTIFY switchesChanged) ///< "hud.show"
    Q_PROPERTY(bool replaceSystem READ replaceSystem WRITE setReplaceSystem NOTIFY switchesChanged) ///< "hud.replaceSystem"
    Q_PROPERTY(bool replaceSystemEnabled READ replaceSystemEnabled NOTIFY switchesChanged) ///< off while the pop-ups are
    Q_PROPERTY(bool alerts READ alerts WRITE setAlerts NOTIFY switchesChanged) ///< "alerts.enabled"
    Q_PROPERTY(bool headphones READ headphones WRITE setHeadphones NOTIFY switchesChanged) ///< "airpods.enabled"
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged) ///< empty while hidden
    // clang-format on

public:
    // The line under the switches.
    enum class Status { Hidden, Active, KeysHeldElsewhere };
    Q_ENUM(Status)

    struct Switch {
        const char* key;
        const char* title;
        bool fallback;
    };
    enum class Which { ShowHUD, ReplaceSystem, Alerts, Headphones };

    struct Environment {
        DefaultsStore& defaults;
        HUDController& hud;
    };

    explicit HUDPaneModel(Environment environment, QObject* parent = nullptr);

    static const Switch& info(Which which);

    bool value(Which which) const;
    // Writes the key, then has the controller apply the four switches.
    void setValue(Which which, bool on);

    bool showHUD() const { return value(Which::ShowHUD); }
    void setShowHUD(bool on) { setValue(Which::ShowHUD, on); }
    bool replaceSystem() const { return value(Which::ReplaceSystem); }
    void setReplaceSystem(bool on) { setValue(Which::ReplaceSystem, on); }
    bool replaceSystemEnabled() const { return showHUD(); }
    bool alerts() const { return value(Which::Alerts); }
    void setAlerts(bool on) { setValue(Which::Alerts, on); }
    bool headphones() const { return value(Which::Headphones); }
    void setHeadphones(bool on) { setValue(Which::Headphones, on); }

    Status status() const;
    QString statusText() const;

signals:
    void switchesChanged();
    void statusChanged();

private:
    void keyChanged(const QString& key);
    // Tells the status line only when what it shows moved.
    void notifyStatus();

    Environment env_;
    Status notifiedStatus_ = Status::Hidden;
};

} // namespace orlet
