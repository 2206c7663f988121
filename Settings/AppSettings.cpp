/*
 * Loads the user's settings from the defaults store once and keeps them in fields. Each setter
 * replaces a field and, only when the value actually changed, writes its key and emits its signal.
 * Tabs and statistics are stored as string lists of raw names; unknown names are dropped when they
 * are read. Tab order and hidden tabs together yield the visible tabs, which are compared before
 * and after each change so that the tab model and visibleTabsChanged follow only real differences.
 * Launch at login is never stored: it is read from and written to the login item.
 */
#include "Settings/AppSettings.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Log.h"
#include "Settings/LoginItem.h"

#include <algorithm>

namespace orlet {
namespace {

const QString tabOrderKey = QStringLiteral("tabs.order");
const QString hiddenTabsKey = QStringLiteral("tabs.hidden");
const QString hiddenStatsKey = QStringLiteral("stats.hidden");
const QString sampleIntervalKey = QStringLiteral("stats.interval");
const QString pinCPUKey = QStringLiteral("stats.pinCPU");
const QString hoverDelayKey = QStringLiteral("notch.hoverDelay");
const QString hapticsKey = QStringLiteral("notch.haptics");
const QString menuBarKey = QStringLiteral("menubar.show");

// Picks the rawValue overload for the value's type (NotchTab or Stat), then turns its bytes into a
// QString as Latin-1.
template <typename T> QString nameOf(T value) {
    const std::string_view raw = rawValue(value);
    return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
}

// Serves both the order vector and the sets. The sets iterate in enumeration order, so hidden
// names come out in case order.
template <typename Range> QStringList namesOf(const Range& values) {
    QStringList names;
    names.reserve(static_cast<qsizetype>(values.size()));
    for (const auto value : values) {
        names.append(nameOf(value));
    }
    return names;
}

// The UTF-8 bytes live until the lookup returns. Unknown names give nullopt.
std::optional<NotchTab> tabNamed(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    return notchTabFromRaw(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

std::optional<AppSettings::Stat> statNamed(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    return statFromRaw(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

// Stored order first, names of no tab skipped. A name stored twice counts once, so the tab
// bar never shows a tab twice.
std::vector<NotchTab> tabsInOrder(const QStringList& names) {
    std::vector<NotchTab> tabs;
    for (const QString& name : names) {
        const std::optional<NotchTab> tab = tabNamed(name);
        // Keeps the first occurrence: names stored as media, an unknown name, media give just
        // [media].
        if (tab && std::find(tabs.begin(), tabs.end(), *tab) == tabs.end()) {
            tabs.push_back(*tab);
        }
    }
    return tabs;
}

// Order and repeats do not matter for a set; unknown names are dropped.
std::set<NotchTab> tabSet(const QStringList& names) {
    std::set<NotchTab> tabs;
    for (const QString& name : names) {
        if (const std::optional<NotchTab> tab = tabNamed(name)) {
            tabs.insert(*tab);
        }
    }
    return tabs;
}

std::set<AppSettings::Stat> statSet(const QStringList& names) {
    std::set<AppSettings::Stat> stats;
    for (const QString& name : names) {
        if (const std::optional<AppSettings::Stat> stat = statNamed(name)) {
            stats.insert(*stat);
        }
    }
    return stats;
}

// Whether the field changed: only a change is written and announced.
template <typename T> bool replace(T& field, const T& value) {
    // Needs only ==. The field is assigned in both cases, and the result alone decides whether the
    // caller writes and emits.
    const bool changed = !(field == value);
    field = value;
    return changed;
}

} // namespace

AppSettings::AppSettings(DefaultsStore& defaults, LoginItem& loginItem, QObject* parent)
    : QObject(parent), defaults_(defaults), loginItem_(loginItem),
      tabModel_(new TabListModel(this)) {
    // Tabs added in a later version than the stored list still show, at the end.
    tabOrder_ = tabsInOrder(defaults_.stringList(tabOrderKey).value_or(QStringList()));
    // After this loop each tab of allNotchTabs appears exactly once, since tabsInOrder already
    // skipped repeats; absent tabs are added in allNotchTabs order.
    for (const NotchTab tab : allNotchTabs) {
        if (std::find(tabOrder_.begin(), tabOrder_.end(), tab) == tabOrder_.end()) {
            tabOrder_.push_back(tab);
        }
    }
    hiddenTabs_ = tabSet(defaults_.stringList(hiddenTabsKey).value_or(QStringList()));
    hiddenStats_ = statSet(defaults_.stringList(hiddenStatsKey).value_or(QStringList()));
    // value_or supplies the default when the store yields nothing for the key.
    sampleInterval_ = defaults_.number(sampleIntervalKey).value_or(1.0);
    pinCPU_ = defaults_.boolValue(pinCPUKey).value_or(false);
    hoverDelayMs_ = defaults_.number(hoverDelayKey).value_or(150.0);
    haptics_ = defaults_.boolValue(hapticsKey).value_or(true);
    showMenuBarIcon_ = defaults_.boolValue(menuBarKey).value_or(true);
    // Fills the model before any setter runs, so views have rows from the start.
    tabModel_->setTabs(visibleTabs());
}

bool AppSettings::launchAtLogin() const {
    return loginItem_.isEnabled();
}

std::vector<NotchTab> AppSettings::visibleTabs() const {
    std::vector<NotchTab> visible;
    for (const NotchTab tab : tabOrder_) {
        if (!hiddenTabs_.contains(tab)) {
            visible.push_back(tab);
        }
    }
    // Every tab is hidden, or the order is empty. Falling back to media keeps the list from being
    // empty.
    if (visible.empty()) {
        visible.push_back(NotchTab::media);
    }
    return visible;
}

std::size_t AppSettings::visibleCount() const {
    return static_cast<std::size_t>(
        std::count_if(tabOrder_.begin(), tabOrder_.end(),
                      [this](NotchTab tab) { return !hiddenTabs_.contains(tab); }));
}

bool AppSettings::isVisible(NotchTab tab) const {
    // Mirrors visibleTabs' fallback: with nothing visible only media counts, even when media
    // itself is hidden.
    if (visibleCount() == 0) {
        return tab == NotchTab::media;
    }
    // A tab absent from tabOrder_ is not visible even when it is not hidden.
    return !hiddenTabs_.contains(tab) &&
           std::find(tabOrder_.begin(), tabOrder_.end(), tab) != tabOrder_.end();
}

// Gives the same answer as visibleTabs().front(), including the media fallback.
NotchTab AppSettings::firstVisibleTab() const {
    for (const NotchTab tab : tabOrder_) {
        if (!hiddenTabs_.contains(tab)) {
            return tab;
        }
    }
    return NotchTab::media;
}

void AppSettings::setTabOrder(const std::vector<NotchTab>& order) {
    // Taken before replace, because notifyVisibleTabs compares against the list as it was.
    const std::vector<NotchTab> visibleBefore = visibleTabs();
    if (!replace(tabOrder_, order)) {
        return;
    }
    // Stores the order exactly as passed; absent tabs are not appended here, only by the
    // constructor on the next load.
    defaults_.set(tabOrderKey, namesOf(tabOrder_));
    emit tabOrderChanged();
    notifyVisibleTabs(visibleBefore);
}

void AppSettings::setHiddenTabs(const std::set<NotchTab>& tabs) {
    const std::vector<NotchTab> visibleBefore = visibleTabs();
    if (!replace(hiddenTabs_, tabs)) {
        return;
    }
    defaults_.set(hiddenTabsKey, namesOf(hiddenTabs_));
    emit hiddenTabsChanged();
    notifyVisibleTabs(visibleBefore);
}

// Both tab fields feed visibleTabs; its observers hear only of an actual change.
void AppSettings::notifyVisibleTabs(const std::vector<NotchTab>& before) {
    // For example, hiding a tab that is not in tabOrder_ changes hiddenTabs_ but not this list, so
    // only hiddenTabsChanged fires.
    std::vector<NotchTab> visible = visibleTabs();
    if (visible != before) {
        tabModel_->setTabs(std::move(visible));
        emit visibleTabsChanged();
    }
}

void AppSettings::setHiddenStats(const std::set<Stat>& stats) {
    if (!replace(hiddenStats_, stats)) {
        return;
    }
    defaults_.set(hiddenStatsKey, namesOf(hiddenStats_));
    emit hiddenStatsChanged();
}

void AppSettings::setSampleInterval(double seconds) {
    if (!replace(sampleInterval_, seconds)) {
        return;
    }
    defaults_.set(sampleIntervalKey, seconds);
    emit sampleIntervalChanged();
}

void AppSettings::setPinCPU(bool pinned) {
    if (!replace(pinCPU_, pinned)) {
        return;
    }
    defaults_.set(pinCPUKey, pinned);
    emit pinCPUChanged();
}

void AppSettings::setHoverDelayMs(double milliseconds) {
    if (!replace(hoverDelayMs_, milliseconds)) {
        return;
    }
    defaults_.set(hoverDelayKey, milliseconds);
    emit hoverDelayMsChanged();
}

void AppSettings::setHaptics(bool enabled) {
    if (!replace(haptics_, enabled)) {
        return;
    }
    defaults_.set(hapticsKey, enabled);
    emit hapticsChanged();
}

void AppSettings::setShowMenuBarIcon(bool shown) {
    if (!replace(showMenuBarIcon_, shown)) {
        return;
    }
    defaults_.set(menuBarKey, shown);
    emit showMenuBarIconChanged();
}

void AppSettings::setLaunchAtLogin(bool enabled) {
    // Compares the login item's actual state before and after rather than `enabled`, so a refused
    // change emits nothing.
    const bool before = loginItem_.isEnabled();
    if (const std::optional<QString> error = loginItem_.setEnabled(enabled)) {
        qCCritical(logApp(), "Launch at login: %s", qUtf8Printable(*error));
    }
    if (loginItem_.isEnabled() != before) {
        emit launchAtLoginChanged();
    }
}

void AppSettings::setVisible(NotchTab tab, bool visible) {
    std::set<NotchTab> hidden = hiddenTabs_;
    if (visible) {
        hidden.erase(tab);
    } else if (visibleCount() < 2) {
        return; // the last visible tab stays
    } else {
        hidden.insert(tab);
    }
    // Goes through setHiddenTabs, so an unchanged set writes nothing and the visible-tab signals
    // follow from the comparison there.
    setHiddenTabs(hidden);
}

void AppSettings::setShown(Stat stat, bool shown) {
    std::set<Stat> hidden = hiddenStats_;
    if (shown) {
        hidden.erase(stat);
    } else {
        hidden.insert(stat);
    }
    // Showing a stat that is not hidden, or hiding one that already is, leaves the set equal, so
    // nothing is written.
    setHiddenStats(hidden);
}

void AppSettings::setVisible(const QString& tab, bool visible) {
    // An unknown name leaves everything unchanged.
    if (const std::optional<NotchTab> named = tabNamed(tab)) {
        setVisible(*named, visible);
    }
}

void AppSettings::setShown(const QString& stat, bool shown) {
    if (const std::optional<Stat> named = statNamed(stat)) {
        setShown(*named, shown);
    }
}

QStringList AppSettings::tabOrderNames() const {
    return namesOf(tabOrder_);
}

QStringList AppSettings::hiddenTabNames() const {
    return namesOf(hiddenTabs_);
}

QStringList AppSettings::visibleTabNames() const {
    return namesOf(visibleTabs());
}

QStringList AppSettings::hiddenStatNames() const {
    return namesOf(hiddenStats_);
}

// tabsInOrder drops unknown and repeated names before the order is stored.
void AppSettings::setTabOrderNames(const QStringList& names) {
    setTabOrder(tabsInOrder(names));
}

// This path does not apply the last-visible-tab refusal. Hiding every tab is stored, and
// visibleTabs then falls back to media.
void AppSettings::setHiddenTabNames(const QStringList& names) {
    setHiddenTabs(tabSet(names));
}

// Unknown names are dropped; an empty list shows every statistic.
void AppSettings::setHiddenStatNames(const QStringList& names) {
    setHiddenStats(statSet(names));
}

} // namespace orlet
