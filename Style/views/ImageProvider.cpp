/*
 * Hands each request to the source named before the first slash, passing the rest as its id, then
 * rescales the result when its size differs from the requested one.
 */
#include "Style/views/ImageProvider.h"

namespace orlet {

ImageProvider::ImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

void ImageProvider::addSource(const QString& source, Source get) {
    sources_.insert(source, std::move(get));
}

QImage ImageProvider::requestImage(const QString& id, QSize* size, const QSize& requested) {
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    // "app/tool.desktop" asks source "app" for "tool.desktop"; an id without a slash asks the
    // source of that whole name for "".
    const auto found = sources_.constFind(slash < 0 ? id : id.left(slash));
    QImage image;
    if (found != sources_.constEnd()) {
        image = (*found)(slash < 0 ? QString() : id.mid(slash + 1), requested);
    }
    if (!image.isNull() && requested.isValid() && !requested.isEmpty() &&
        image.size() != requested) {
        image = image.scaled(requested, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (size != nullptr) {
        *size = image.size();
    }
    return image;
}

} // namespace orlet
