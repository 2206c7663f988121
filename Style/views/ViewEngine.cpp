#include "Style/views/ViewEngine.h"

#include "Style/views/AppIcons.h"
#include "Style/views/ImageProvider.h"

namespace orlet {

ViewEngine::ViewEngine(QObject* parent) : QQmlEngine(parent), images_(new ImageProvider) {
    // The static view modules live in the resources under this prefix.
    addImportPath(QStringLiteral("qrc:/qt/qml"));
    addImageProvider(QString::fromLatin1(ImageProvider::name), images_);
}

QImage ViewEngine::appIcon(const DesktopEntries& entries, const QString& desktopId,
                           QSize requested) {
    return AppIcons(entries).image(desktopId, requested);
}

} // namespace orlet
