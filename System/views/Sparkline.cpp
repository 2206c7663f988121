/*
 * Draws a HistoryModel's values as a stroked line over a fill that fades downward, with the point
 * layout taken from SystemTabFormat::sparklinePoints. A repaint follows a row insertion in the
 * history, a new history or a new colour.
 */
#include "System/views/Sparkline.h"

#include "System/HistoryModel.h"
#include "System/views/SystemTabFormat.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace orlet {

Sparkline::Sparkline(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitHeight(SystemTabFormat::sparklineHeight);
}

void Sparkline::setHistory(HistoryModel* history) {
    if (history_ == history) {
        return;
    }
    // Drops the old history's connection first, so a replaced model can no longer trigger
    // repaints; disconnecting an empty connection does nothing.
    disconnect(inserted_);
    history_ = history;
    if (history_) {
        // A full history loses its oldest row before it gains the new one: the insertion is the
        // one change that counts.
        inserted_ = connect(history_, &HistoryModel::rowsInserted, this, [this] { update(); });
    }
    emit historyChanged();
    update();
}

void Sparkline::setColor(const QColor& color) {
    if (color_ == color) {
        return;
    }
    color_ = color;
    emit colorChanged();
    update();
}

void Sparkline::paint(QPainter* painter) {
    // history_ is a QPointer, so it reads null once the model is destroyed, and then nothing is
    // drawn.
    if (!history_) {
        return;
    }
    const auto points =
        SystemTabFormat::sparklinePoints(history_->values().values(), history_->capacity(), size());
    if (points.empty()) {
        return;
    }
    QPainterPath line(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
        line.lineTo(points[i]);
    }
    // The fill reuses the line and closes it down to the bottom edge, below the last point and
    // then the first.
    QPainterPath area = line;
    area.lineTo(points.back().x(), height());
    area.lineTo(points.front().x(), height());
    area.closeSubpath();

    QLinearGradient fade(0, 0, 0, height());
    QColor top = color_;
    top.setAlphaF(0.35f);
    QColor bottom = color_;
    bottom.setAlphaF(0);
    fade.setColorAt(0, top);
    fade.setColorAt(1, bottom);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(area, fade);
    painter->strokePath(line, QPen(color_, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

} // namespace orlet
