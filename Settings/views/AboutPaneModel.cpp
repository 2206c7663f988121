/*
 * Supplies the About pane's fixed texts and forwards the welcome request to the callback passed
 * in.
 */
#include "Settings/views/AboutPaneModel.h"

#include "OrletKit/BuildInfo.h"

namespace orlet {

AboutPaneModel::AboutPaneModel(std::function<void()> showWelcome)
    : showWelcome_(std::move(showWelcome)) {}

QString AboutPaneModel::versionText(const QString& version, const QString& revision) {
    // Trims each part and uses "dev" for an empty or blank one: (" 0.2 ", "") gives "Version 0.2
    // (dev)".
    const auto known = [](const QString& text) {
        return text.trimmed().isEmpty() ? QStringLiteral("dev") : text.trimmed();
    };
    return QStringLiteral("Version %1 (%2)").arg(known(version), known(revision));
}

QString AboutPaneModel::versionText() {
    // Builds the text from the BuildInfo version and revision.
    return versionText(QString::fromStdString(BuildInfo::version()),
                       QString::fromStdString(BuildInfo::revision()));
}

QString AboutPaneModel::tagline() {
    return QStringLiteral("A lightweight notch companion for your Linux desktop.");
}

QString AboutPaneModel::credits() {
    return QStringLiteral("Built with Qt, libical and nlohmann-json; symbols from Material "
                          "Symbols; forecasts from Open-Meteo; lyrics from LRCLIB.");
}

void AboutPaneModel::showWelcome() const {
    // An empty callback makes this a no-op.
    if (showWelcome_) {
        showWelcome_();
    }
}

} // namespace orlet
