#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// A picture filling the item, cropped to its aspect and clipped to rounded corners: the
// software renderer cannot mask an Image item. Pictures come from the engine's image
// providers ("image://orlet/artwork/…") or from files.
class RoundedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // clang-format off
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged) ///< empty for none
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged) ///< of the corners; 0 unless set
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged) ///< the source gave a picture
    // clang-format on

public:
    explicit RoundedImage(QQuickItem* parent = nullptr);

    const QUrl& source() const { return source_; }
    void setSource(const QUrl& source);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    bool isLoaded() const { return !image_.isNull(); }

    // The part of a picture of `size` that fills a frame of `frame`'s aspect, centred.
    static QRectF cropFor(QSizeF size, QSizeF frame);

    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void radiusChanged();
    void loadedChanged();

protected:
    void componentComplete() override;

private:
    void load();
    QImage read() const;

    QUrl source_;
    qreal radius_ = 0;
    QImage image_;
    // The picture cropped and scaled to the item's pixels, made again when either changes.
    QImage scaled_;
};

} // namespace orlet
