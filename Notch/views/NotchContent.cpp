/*
 * Holds what the notch panels share and relays their requests. Most setters store state from the
 * application and emit a change signal only when a value differs. The QML-invokable methods look
 * up tabs in the tab model and pass clicks, drops and open or close notices to the Environment
 * callbacks, each skipped when unset. A settings request goes from requestSettings() through
 * settingsRequested() to every panel, and only the primary panel's call opens the window.
 */
#include "Notch/views/NotchContent.h"

#include "Notch/NotchViewModel.h"

namespace orlet {

NotchContent::NotchContent(Environment environment, Wings wings, QObject* parent)
    : QObject(parent), env_(std::move(environment)), wings_(wings) {}

void NotchContent::setLook(NotchBackgroundStyle::Surface surface, NotchBackgroundStyle::Edge edge,
                           const QColor& surfaceTint) {
    // The three parts of the look change together, with one signal.
    if (surface == surface_ && edge == edge_ && surfaceTint == surfaceTint_) {
        return;
    }
    surface_ = surface;
    edge_ = edge;
    surfaceTint_ = surfaceTint;
    emit lookChanged();
}

void NotchContent::setMusicTint(const QColor& tint) {
    if (tint == musicTint_) {
        return;
    }
    musicTint_ = tint;
    emit musicTintChanged();
}

QColor NotchContent::glowTint(bool expanded, QmlNotch::Tab tab, const QColor& musicTint) const {
    // A collapsed notch, or any tab but media, gets an invalid color, which means no glow.
    return expanded && tab == QmlNotch::Tab::Media ? musicTint : QColor();
}

void NotchContent::requestSettings() {
    emit settingsRequested();
}

void NotchContent::panelHeardSettingsRequest(const NotchViewModel& model) {
    // Every panel hears the request and isPrimary picks one, so the window opens once rather than
    // once per display. Without isPrimary, nothing opens.
    if (env_.isPrimary && env_.isPrimary(model) && env_.openSettings) {
        env_.openSettings();
    }
}

int NotchContent::tabIndex(QmlNotch::Tab tab) const {
    if (tabs_ == nullptr) {
        return -1;
    }
    // The tab role's number is looked up by name, and rows are compared by the tab's enum value;
    // the first matching row wins.
    const int role = tabs_->roleNames().key("tab", -1);
    for (int row = 0; row < tabs_->rowCount(); ++row) {
        if (tabs_->index(row, 0).data(role).toInt() == static_cast<int>(tab)) {
            return row;
        }
    }
    return -1;
}

QVariant NotchContent::tabData(QmlNotch::Tab tab, const QByteArray& role) const {
    const int row = tabIndex(tab);
    // A hidden tab or an unknown role name gives an invalid QVariant, so tabTitle returns an empty
    // string.
    return row < 0 ? QVariant() : tabs_->index(row, 0).data(tabs_->roleNames().key(role, -1));
}

QString NotchContent::tabTitle(QmlNotch::Tab tab) const {
    return tabData(tab, "title").toString();
}

QString NotchContent::tabView(QmlNotch::Tab tab) const {
    // A tab shows its own view only while its model is set; otherwise it shows the placeholder.
    const auto ready = [](const QObject* model, const char* view) {
        return model != nullptr ? QString::fromLatin1(view) : QStringLiteral("placeholder");
    };
    switch (tab) {
    case QmlNotch::Tab::Media:
        return ready(open_.media, "media");
    case QmlNotch::Tab::System:
        return ready(open_.system, "system");
    case QmlNotch::Tab::Today:
        return ready(open_.today, "today");
    case QmlNotch::Tab::Weather:
        return ready(open_.weather, "weather");
    case QmlNotch::Tab::Activity:
        return ready(open_.activity, "activity");
    case QmlNotch::Tab::Shelf:
        return ready(open_.shelf, "shelf");
    }
    // Reached only for a value outside the enumerated tabs.
    return QStringLiteral("placeholder");
}

QString NotchContent::placeholderDetail(QmlNotch::Tab tab) {
    return tab == QmlNotch::Tab::Shelf ? tr("Drop files here") : QString();
}

void NotchContent::openSettings() {
    if (env_.openSettings) {
        env_.openSettings();
    }
}

void NotchContent::showMenu() {
    if (env_.showMenu) {
        env_.showMenu();
    }
}

void NotchContent::setAccent(const QColor& accent) {
    if (accent != accent_) {
        accent_ = accent;
        emit accentChanged();
    }
}

void NotchContent::setOpenViews(const OpenViews& views) {
    // Emits even when nothing changed, since the pointers are not compared.
    open_ = views;
    emit openViewsChanged();
}

void NotchContent::openNotchAppeared() {
    if (env_.openNotchAppeared) {
        env_.openNotchAppeared();
    }
}

void NotchContent::openNotchDisappeared() {
    if (env_.openNotchDisappeared) {
        env_.openNotchDisappeared();
    }
}

void NotchContent::fileDragEntered(NotchViewModel* notch) {
    // Selecting only when another tab is showing avoids selecting the shelf again.
    if (notch != nullptr && notch->selectedTab() != NotchTab::shelf) {
        notch->select(QmlNotch::Tab::Shelf);
    }
}

void NotchContent::dropFiles(const QList<QUrl>& urls) {
    QList<QUrl> files;
    for (const QUrl& url : urls) {
        // Remote URLs, such as web links, are left out, and a drop with no local file reaches no
        // callback.
        if (url.isLocalFile()) {
            files.append(url);
        }
    }
    if (!files.isEmpty() && env_.dropFiles) {
        env_.dropFiles(files);
    }
}

} // namespace orlet
