#pragma once

#include "System/HistoryModel.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// A statistic's recent history as a line over a fading fill, the newest reading at the right
// edge. Redrawn when a reading arrives, and only then.
class Sparkline : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // clang-format off
    Q_PROPERTY(orlet::HistoryModel* history READ history WRITE setHistory NOTIFY historyChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged) ///< white unless set
    // clang-format on

public:
    explicit Sparkline(QQuickItem* parent = nullptr);

    HistoryModel* history() const { return history_; }
    void setHistory(HistoryModel* history);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void historyChanged();
    void colorChanged();

private:
    QPointer<HistoryModel> history_;
    QMetaObject::Connection inserted_;
    QColor color_ = Qt::white;
};

} // namespace orlet
