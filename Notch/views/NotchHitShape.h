#pragma once

#include <QObject>
#include <QPointF>
#include <QQuickItem>

namespace orlet {

// The body's outline as a mouse area's containment mask. An item given as a mask is asked in
// coordinates offset by its position; a plain object is asked in the area's own, which here are
// the background's.
class NotchHitShape : public QObject {
    Q_OBJECT

public:
    explicit NotchHitShape(const QQuickItem& shape) : shape_(shape) {}
    Q_INVOKABLE bool contains(const QPointF& point) const { return shape_.contains(point); }

private:
    const QQuickItem& shape_;
};

} // namespace orlet
