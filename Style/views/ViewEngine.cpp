#include "Style/views/ViewEngine.h"

#include "Platform/DesktopEntries.h"
#include "Style/views/ImageProvider.h"

#include <QIcon>
#include <QImageReader>

namespace orlet {

ViewEngine::ViewEngine(QObject* parent) : QQmlEngine(parent), images_(new ImageProvider) {
    // The static view modules live in the resources under this prefix.
    addImportPath(QStringLiteral("qrc:/qt/qml"));
    addImageProvider(QString::fromLatin1(ImageProvider::name), images_);
}

QImage ViewEngine::appIcon(const DesktopEntries& entries, const QString& desktopId,
                           QSize requested) {
    const QSize size = requested.isValid() && !requested.isEmpty() ? requested : QSize(64, 64);
    const std::optional<DesktopEntry> entry = entries.find(desktopId.toStdString());
    if (!entry || entry->icon.empty()) {
        return {};
    }
    const QString icon = QString::fromStdString(entry->icon);
    if (icon.startsWith(QLatin1Char('/'))) {
        QImageReader reader(icon);
        reader.setScaledSize(reader.size().scaled(size, Qt::KeepAspectRatio));
        return reader.read();
    }
    return QIcon::fromTheme(icon).pixmap(size).toImage();
}

} // namespace orlet
