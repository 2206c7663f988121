/*
 * Turns a `Readings` snapshot into five rows in a fixed order: media keys, calendar, location,
 * Bluetooth and Now Playing. Each row carries a state and its word, an optional note, whether
 * Connect is offered, and the desktop's settings command where there is one. Readings come from
 * `env_.read`, or are default `Readings` when that is unset, and commands the desktop lacks are
 * then dropped through `pageExists`. `refresh` rebuilds the rows and compares every field, so
 * views hear `rowsChanged` only on a real difference. `connectFeature` and `openSettings` act on
 * the row as currently held, using the same fields that decided which buttons show. The clipboard
 * switch passes straight through to `ClipboardHistory`.
 */
#include "Settings/views/PermissionsPaneModel.h"

#include "Shelf/ClipboardHistory.h"

#include <algorithm>

namespace orlet {

namespace {

using Feature = PermissionsPaneModel::Feature;
using Desktop = PermissionsPaneModel::Desktop;

// The desktop's own page for a feature; none where that desktop has no such page.
std::optional<QStringList> settingsPage(Feature feature, Desktop desktop) {
    // Each command is the settings program followed by one argument naming its page.
    const auto gnome = [](const char* panel) {
        return QStringList{QStringLiteral("gnome-control-center"), QString::fromLatin1(panel)};
    };
    const auto kde = [](const char* module) {
        return QStringList{QStringLiteral("systemsettings"), QString::fromLatin1(module)};
    };
    switch (desktop) {
    case Desktop::none:
        return std::nullopt;
    case Desktop::gnome:
        switch (feature) {
        case Feature::mediaKeys:
            return gnome("keyboard");
        case Feature::calendar:
            return gnome("online-accounts");
        case Feature::location:
            return gnome("location");
        case Feature::bluetooth:
            return gnome("bluetooth");
        case Feature::nowPlaying:
            return std::nullopt;
        }
        // Reached only for a value outside `Feature`; it falls through to the final `nullopt`.
        break;
    case Desktop::kde:
        switch (feature) {
        case Feature::mediaKeys:
            return kde("kcm_keys");
        case Feature::calendar:
            return kde("kcm_kaccounts");
        case Feature::bluetooth:
            return kde("kcm_bluetooth");
        case Feature::location:
        case Feature::nowPlaying:
            return std::nullopt;
        }
        break;
    }
    return std::nullopt;
}

} // namespace

PermissionsPaneModel::PermissionsPaneModel(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {
    // Rows are built immediately, so `rows()` is filled before any refresh; construction emits no
    // `rowsChanged`.
    rows_ = rowsFor(env_.read ? env_.read() : Readings{}, env_.desktop);
    dropMissingPages(rows_, env_.pageExists);
    connect(&env_.clipboard, &ClipboardHistory::isEnabledChanged, this,
            &PermissionsPaneModel::clipboardEnabledChanged);
}

QString PermissionsPaneModel::stateText(State state) {
    switch (state) {
    case State::allowed:
        return QStringLiteral("Allowed");
    case State::off:
        return QStringLiteral("Off");
    case State::denied:
        return QStringLiteral("Denied");
    case State::notAsked:
        return QStringLiteral("Not asked yet");
    }
    return {};
}

PermissionsPaneModel::Desktop
PermissionsPaneModel::desktopFor(const QString& currentDesktop,
                                 const std::function<bool(const QString&)>& installed) {
    // Both programs are probed up front; KDE is then preferred only when the session names it.
    const bool gnome = installed(QStringLiteral("gnome-control-center"));
    const bool kde = installed(QStringLiteral("systemsettings"));
    // `currentDesktop` is split on colons. For example, "ubuntu:GNOME" has no "KDE" entry and
    // falls to the next line, while "KDE" with `systemsettings` installed gives `kde` even if
    // GNOME's program is present.
    if (kde && currentDesktop.split(QLatin1Char(':')).contains(QLatin1String("KDE"))) {
        return Desktop::kde;
    }
    // GNOME's program wins when it is installed; otherwise KDE's program if it is installed; with
    // neither installed, `none`, which offers no settings buttons at all.
    return gnome ? Desktop::gnome : kde ? Desktop::kde : Desktop::none;
}

std::vector<PermissionsPaneModel::Row> PermissionsPaneModel::rowsFor(const Readings& readings,
                                                                     Desktop desktop) {
    using Calendar = Readings::Calendar;
    using Location = Readings::Location;
    std::vector<Row> rows;
    const auto add = [&](Feature feature, const char* title, const char* detail, State state,
                         QString note = {}) {
        Row row{feature,
                QString::fromUtf8(title),
                QString::fromUtf8(detail),
                state,
                stateText(state),
                std::move(note),
                false,
                std::nullopt};
        // Connect is offered only for a calendar or location that has not been asked yet; every
        // other feature has no way to ask again from here.
        row.canConnect = state == State::notAsked &&
                         (feature == Feature::calendar || feature == Feature::location);
        // A settings page is looked up only for rows that are neither allowed nor connectable. For
        // example, media keys denied on GNOME get `{"gnome-control-center", "keyboard"}`, while
        // location denied on KDE gets none.
        if (state != State::allowed && !row.canConnect) {
            row.openSettings = settingsPage(feature, desktop);
        }
        rows.push_back(std::move(row));
    };

    // Three cases: replacement not wanted is `off`, wanted and grabbed is `allowed`, and wanted
    // but not grabbed is `denied` with a note. `off` still gets a settings page.
    if (!readings.replacingWanted) {
        add(Feature::mediaKeys, "Media keys", "Volume and brightness keys for the notch's HUD",
            State::off);
    } else if (readings.keysGrabbed) {
        add(Feature::mediaKeys, "Media keys", "Volume and brightness keys for the notch's HUD",
            State::allowed);
    } else {
        add(Feature::mediaKeys, "Media keys", "Volume and brightness keys for the notch's HUD",
            State::denied, QStringLiteral("Another program holds the volume and brightness keys."));
    }

    const char* calendarDetail = "Next meetings and Join buttons in Today";
    switch (readings.calendar) {
    case Calendar::notLooked:
        add(Feature::calendar, "Calendar", calendarDetail, State::notAsked);
        break;
    case Calendar::readable:
        add(Feature::calendar, "Calendar", calendarDetail, State::allowed);
        break;
    case Calendar::none:
        add(Feature::calendar, "Calendar", calendarDetail, State::off,
            QStringLiteral("No calendars found. Add an .ics file or a link in the Tabs pane."));
        break;
    case Calendar::failing:
        add(Feature::calendar, "Calendar", calendarDetail, State::denied,
            QStringLiteral("None of the calendars could be read. See the Tabs pane."));
        break;
    }

    const char* locationDetail = "Weather where you are, when no city is set";
    switch (readings.location) {
    case Location::notAsked:
        add(Feature::location, "Location", locationDetail, State::notAsked);
        break;
    case Location::allowed:
        add(Feature::location, "Location", locationDetail, State::allowed);
        break;
    case Location::denied:
        add(Feature::location, "Location", locationDetail, State::denied,
            QStringLiteral("The desktop's location service said no."));
        break;
    case Location::absent:
        add(Feature::location, "Location", locationDetail, State::off,
            QStringLiteral("No location service (GeoClue) answers on this computer."));
        break;
    }

    if (readings.bluez) {
        add(Feature::bluetooth, "Bluetooth", "AirPods and headphone battery", State::allowed);
    } else {
        add(Feature::bluetooth, "Bluetooth", "AirPods and headphone battery", State::off,
            QStringLiteral("Bluetooth (BlueZ) isn't running on this computer."));
    }

    // Always allowed, so this row never shows Connect or Open Settings.
    add(Feature::nowPlaying, "Now Playing",
        "MPRIS players and browser media (no permission needed)", State::allowed);
    return rows;
}

void PermissionsPaneModel::dropMissingPages(
    std::vector<Row>& rows, const std::function<bool(const QStringList&)>& pageExists) {
    // With no checker given, every page is assumed to exist and all commands are kept.
    if (!pageExists) {
        return;
    }
    for (Row& row : rows) {
        if (row.openSettings && !pageExists(*row.openSettings)) {
            row.openSettings.reset();
        }
    }
}

void PermissionsPaneModel::refresh() {
    std::vector<Row> fresh = rowsFor(env_.read ? env_.read() : Readings{}, env_.desktop);
    dropMissingPages(fresh, env_.pageExists);
    // Uses `Row`'s defaulted `==`, so a change in the note, the word, the button flags or the
    // command counts as a change.
    if (fresh != rows_) {
        rows_ = std::move(fresh);
        emit rowsChanged();
    }
}

const PermissionsPaneModel::Row* PermissionsPaneModel::row(Feature feature) const {
    const auto found = std::find_if(rows_.begin(), rows_.end(),
                                    [feature](const Row& row) { return row.feature == feature; });
    // Returns null when no row holds that feature.
    return found == rows_.end() ? nullptr : &*found;
}

void PermissionsPaneModel::connectFeature(Feature feature) {
    const Row* shown = row(feature);
    // Asks only when the row as held offers Connect and a request callback exists. It refreshes in
    // every case, so an answer that has already arrived shows at once.
    if (shown != nullptr && shown->canConnect && env_.request) {
        env_.request(feature);
    }
    refresh();
}

void PermissionsPaneModel::openSettings(Feature feature) {
    const Row* shown = row(feature);
    // Runs the row's own command; the model does not refresh here, since the pane refreshes again
    // on its next show.
    if (shown != nullptr && shown->openSettings && env_.run) {
        env_.run(*shown->openSettings);
    }
}

bool PermissionsPaneModel::clipboardEnabled() const {
    return env_.clipboard.isEnabled();
}

void PermissionsPaneModel::setClipboardEnabled(bool enabled) {
    env_.clipboard.setEnabled(enabled);
}

QString PermissionsPaneModel::clipboardCaption() {
    // The number comes from `ClipboardHistory::limit`, so the caption follows any change to that
    // limit.
    return QStringLiteral("Last %1 copies, in memory only").arg(ClipboardHistory::limit);
}

QString PermissionsPaneModel::footer() {
    return QStringLiteral("Each feature asks for access only when you first turn it on.");
}

} // namespace orlet
