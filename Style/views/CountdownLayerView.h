#pragma once

#include "Style/views/Countdown.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// A countdown's text, right-aligned in the system font of 12 points (unless sized), semibold,
// with monospaced digits, in a line 1.25 times its size high centred in the item. Each second only
// this item redraws, and its width changes only when the number of digits does. The countdown ticks
// while the item is shown in a window.
class CountdownLayerView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // clang-format off
    Q_PROPERTY(orlet::Countdown* countdown READ countdown WRITE setCountdown NOTIFY countdownChanged REQUIRED)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged) ///< the warning colour unless set
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged) ///< points; 12 unless set
    Q_PROPERTY(QString text READ text NOTIFY textChanged) ///< what it shows; "" without a countdown
    // clang-format on

public:
    static constexpr qreal lineHeight = 15;
    static constexpr qreal points = 12;

    explicit CountdownLayerView(QQuickItem* parent = nullptr);
    ~CountdownLayerView() override;

    Countdown* countdown() const { return countdown_; }
    void setCountdown(Countdown* countdown);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    qreal size() const { return size_; }
    void setSize(qreal size);
    QString text() const;

    void paint(QPainter* painter) override;

signals:
    void countdownChanged();
    void colorChanged();
    void sizeChanged();
    void textChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    // `shownIn`: the window it is in now, told apart while it changes.
    void updateWatch(const QQuickWindow* shownIn);
    void textUpdated();

    QPointer<Countdown> countdown_;
    QColor color_;
    qreal size_ = points;
    bool watching_ = false;
};

} // namespace orlet
