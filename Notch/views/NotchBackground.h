#pragma once

#include "Notch/NotchBackgroundStyle.h"
#include "Notch/NotchShape.h"
#include "Notch/views/NotchHitShape.h"
#include "Style/ShadowImage.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// The notch body's fill, edge and shadow, painted in one item that reaches `padding` beyond
// the body on every side for the shadow. Its contains() is the body's outline, so it is also
// the shape that takes taps. A change of surface, edge or tint cross-fades over 0.35 s.
class NotchBackground : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // clang-format off
    Q_PROPERTY(double bodyWidth READ bodyWidth WRITE setBodyWidth NOTIFY geometryInputChanged) ///< points, ears included
    Q_PROPERTY(double bodyHeight READ bodyHeight WRITE setBodyHeight NOTIFY geometryInputChanged) ///< points
    Q_PROPERTY(double topRadius READ topRadius WRITE setTopRadius NOTIFY geometryInputChanged) ///< the ears
    Q_PROPERTY(double bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY geometryInputChanged)
    Q_PROPERTY(double blackTop READ blackTop WRITE setBlackTop NOTIFY lookInputChanged) ///< points of the camera housing, pure black
    Q_PROPERTY(bool open READ isOpen WRITE setOpen NOTIFY lookInputChanged)
    Q_PROPERTY(orlet::NotchBackgroundStyle::Surface surface READ surface WRITE setSurface NOTIFY lookInputChanged)
    Q_PROPERTY(orlet::NotchBackgroundStyle::Edge edge READ edge WRITE setEdge NOTIFY lookInputChanged)
    Q_PROPERTY(QColor surfaceTint READ surfaceTint WRITE setSurfaceTint NOTIFY lookInputChanged)
    Q_PROPERTY(QColor mediaGlow READ mediaGlow WRITE setMediaGlow NOTIFY lookInputChanged) ///< invalid for none
    Q_PROPERTY(double padding READ padding CONSTANT) ///< points the item reaches beyond the body
    Q_PROPERTY(QObject* hitShape READ hitShape CONSTANT) ///< a mouse area's containment mask in this item's coordinates
    // clang-format on

public:
    static constexpr double paddingPoints = 40;
    static constexpr int lookFadeMs = 350;

    explicit NotchBackground(QQuickItem* parent = nullptr);

    double bodyWidth() const { return bodyWidth_; }
    void setBodyWidth(double width);
    double bodyHeight() const { return bodyHeight_; }
    void setBodyHeight(double height);
    double topRadius() const { return shape_.topRadius; }
    void setTopRadius(double radius);
    double bottomRadius() const { return shape_.bottomRadius; }
    void setBottomRadius(double radius);
    double blackTop() const { return input_.blackTop; }
    void setBlackTop(double points);
    bool isOpen() const { return input_.open; }
    void setOpen(bool open);
    NotchBackgroundStyle::Surface surface() const { return input_.surface; }
    void setSurface(NotchBackgroundStyle::Surface surface);
    NotchBackgroundStyle::Edge edge() const { return input_.edge; }
    void setEdge(NotchBackgroundStyle::Edge edge);
    QColor surfaceTint() const { return input_.surfaceTint; }
    void setSurfaceTint(const QColor& tint);
    QColor mediaGlow() const { return input_.mediaGlow.value_or(QColor()); }
    void setMediaGlow(const QColor& glow);
    static double padding() { return paddingPoints; }
    QObject* hitShape() { return &hitShape_; }

    // The body's rectangle in the item, and its outline there.
    QRectF bodyRect() const;
    QPainterPath outline() const;
    NotchBackgroundStyle style() const;

    bool contains(const QPointF& point) const override;
    void paint(QPainter* painter) override;

signals:
    void geometryInputChanged();
    void lookInputChanged();

private:
    void lookChanged();
    template <typename T> void setLook(T& field, const T& value);
    void geometryChanged();
    void paintStyle(QPainter* painter, const NotchBackgroundStyle& style, double opacity);

    double bodyWidth_ = 0;
    double bodyHeight_ = 0;
    NotchShape shape_;
    NotchBackgroundStyle::Input input_;
    // The look faded from while a change of look cross-fades.
    std::optional<NotchBackgroundStyle::Input> fadingFrom_;
    QVariantAnimation fade_;
    NotchHitShape hitShape_{*this};
    ShadowImage::Drawn shadow_;
    QString shadowKey_;
};

} // namespace orlet
