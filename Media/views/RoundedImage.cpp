/*
 * Shows a picture that fills a QML item, cropped to the item's aspect and clipped to rounded
 * corners. setSource stores the URL, and once the component is complete load() reads it into a
 * premultiplied ARGB image, drops the scaled cache and schedules a repaint. paint() crops the
 * picture with cropFor, scales it once to the device pixels and caches the result in scaled_, then
 * draws it through a rounded-rect clip. loadedChanged fires only when the item goes between having
 * a picture and having none.
 */
#include "Media/views/RoundedImage.h"

#include "Platform/Log.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQmlFile>
#include <QQuickImageProvider>

namespace orlet {

RoundedImage::RoundedImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void RoundedImage::setSource(const QUrl& source) {
    if (source != source_) {
        source_ = source;
        // Before completion the read is left to componentComplete(), so a source bound in QML is
        // read once, after the initial bindings.
        if (isComponentComplete()) {
            load();
        }
        emit sourceChanged();
    }
}

void RoundedImage::setRadius(qreal radius) {
    if (radius != radius_) {
        radius_ = radius;
        update();
        emit radiusChanged();
    }
}

// frame.scaled(size, KeepAspectRatio) gives the largest size of the frame's aspect that fits in
// the picture. For a 400×300 picture and a 100×100 frame that is 300×300, placed at (50, 0).
QRectF RoundedImage::cropFor(QSizeF size, QSizeF frame) {
    if (size.isEmpty() || frame.isEmpty()) {
        return {};
    }
    const QSizeF cropped = frame.scaled(size, Qt::KeepAspectRatio);
    return {QPointF((size.width() - cropped.width()) / 2, (size.height() - cropped.height()) / 2),
            cropped};
}

void RoundedImage::componentComplete() {
    QQuickPaintedItem::componentComplete();
    load();
}

// On the main thread, where the providers may be asked: painting may happen on another.
void RoundedImage::load() {
    // This is captured before image_ is replaced, so one picture replacing another raises no
    // loadedChanged.
    const bool wasLoaded = isLoaded();
    // In the format painting wants: Qt scales a one-bit picture (a single-colour PNG cover)
    // smoothly into noise.
    image_ =
        source_.isEmpty() ? QImage() : read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Clearing the cache makes paint() rebuild it from the new picture even when the item's size
    // is unchanged.
    scaled_ = QImage();
    update();
    if (wasLoaded != isLoaded()) {
        emit loadedChanged();
    }
}

QImage RoundedImage::read() const {
    if (source_.scheme() == QLatin1String("image")) {
        QQmlEngine* engine = qmlEngine(this);
        auto* provider =
            engine != nullptr
                ? dynamic_cast<QQuickImageProvider*>(engine->imageProvider(source_.host()))
                : nullptr;
        if (provider == nullptr) {
            qCWarning(logApp) << "No image provider for" << source_;
            return {};
        }
        QSize size;
        // An invalid requested size asks for the natural size; the reported size is not used.
        return provider->requestImage(source_.path().mid(1), &size, QSize());
    }
    // Any other URL is turned into a local or qrc path for QImageReader. A failure logs the
    // reader's error and returns a null image.
    QImageReader reader(QQmlFile::urlToLocalFileOrQrc(source_));
    QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(logApp) << "Cannot read the picture" << source_ << ":" << reader.errorString();
    }
    return image;
}

void RoundedImage::paint(QPainter* painter) {
    if (image_.isNull()) {
        return;
    }
    const QRectF frame = boundingRect();
    // Scaled down in one smooth step: a cover of hundreds of pixels drawn straight into a
    // small square would alias.
    const qreal ratio = painter->device()->devicePixelRatioF();
    // The size in device pixels: a 40×40 item at ratio 2 needs 80×80. The cache is reused while
    // this holds, and a resize or a screen of another ratio rebuilds it.
    const QSize pixels = (frame.size() * ratio).toSize();
    if (scaled_.size() != pixels) {
        // The crop already has the frame's aspect, so scaling it with IgnoreAspectRatio does not
        // distort it.
        scaled_ = image_.copy(cropFor(image_.size(), frame.size()).toRect())
                      .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // With the ratio set, drawImage treats 80×80 pixels as 40×40 logical ones, which fill the
        // frame exactly.
        scaled_.setDevicePixelRatio(ratio);
    }
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath corners;
    corners.addRoundedRect(frame, radius_, radius_);
    painter->setClipPath(corners);
    painter->drawImage(frame.topLeft(), scaled_);
}

} // namespace orlet
