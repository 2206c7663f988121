#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace orlet {

class ClipboardHistory;

// What the Permissions pane shows: for each feature that needs something of the desktop, whether
// it has it, and a way to change that; and the clipboard history's switch.
class PermissionsPaneModel : public QObject {
    Q_OBJECT
    // clang-format off
    Q_PROPERTY(bool clipboardEnabled READ clipboardEnabled WRITE setClipboardEnabled NOTIFY clipboardEnabledChanged) ///< the clipboard history keeps copies
    // clang-format on

public:
    enum class State { allowed, off, denied, notAsked };
    enum class Feature { mediaKeys, calendar, location, bluetooth, nowPlaying };
    enum class Desktop { none, gnome, kde };

    // What each feature has right now, as its service reports it.
    struct Readings {
        // "hud.replaceSystem" is on, and whether the keys were grabbed.
        bool replacingWanted = false;
        bool keysGrabbed = false;
        enum class Calendar { notLooked, readable, none, failing };
        Calendar calendar = Calendar::notLooked;
        enum class Location { notAsked, allowed, denied, absent };
        Location location = Location::notAsked;
        bool bluez = false;
        bool operator==(const Readings&) const = default;
    };

    struct Environment {
        ClipboardHistory& clipboard;
        std::function<Readings()> read;
        // The desktop whose own settings application is installed.
        Desktop desktop = Desktop::none;
        // Starts a program with its arguments.
        std::function<void(const QStringList& command)> run;
        // Asks again where the answer is still open: the calendars, the location.
        std::function<void(Feature)> request;
        // Whether the desktop has that page: a KDE module may not be installed. None: all are.
        std::function<bool(const QStringList& command)> pageExists;
    };

    struct Row {
        Feature feature = Feature::mediaKeys;
        QString title;
        QString detail;
        State state = State::notAsked;
        QString stateText;
        // Under the row: why it is not allowed, when that says more than the state word.
        QString note;
        // "Connect" where the question is still open.
        bool canConnect = false;
        // The desktop's settings page that changes it; none where there is no such page.
        std::optional<QStringList> openSettings;
        bool operator==(const Row&) const = default;
    };

    explicit PermissionsPaneModel(Environment environment, QObject* parent = nullptr);

    const std::vector<Row>& rows() const { return rows_; }
    // Reads every feature again; tells views only when a row changed.
    void refresh();
    void connectFeature(Feature feature);
    void openSettings(Feature feature);

    bool clipboardEnabled() const;
    void setClipboardEnabled(bool enabled);
    static QString clipboardCaption();
    static QString footer();

    static QString stateText(State state);
    // GNOME before KDE, unless the session says it is KDE; none when neither is installed.
    static Desktop desktopFor(const QString& currentDesktop,
                              const std::function<bool(const QString&)>& installed);
    static std::vector<Row> rowsFor(const Readings& readings, Desktop desktop);
    // A page that is not there offers no button.
    static void dropMissingPages(std::vector<Row>& rows,
                                 const std::function<bool(const QStringList&)>& pageExists);

signals:
    void rowsChanged();
    void clipboardEnabledChanged();

private:
    const Row* row(Feature feature) const;

    Environment env_;
    std::vector<Row> rows_;
};

} // namespace orlet
