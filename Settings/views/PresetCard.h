#pragma once

#include "Settings/Appearance.h"

#include <QAbstractButton>
#include <QPainterPath>

namespace orlet {

// One ready-made look: a miniature of the open notch in the look's colours over its name and
// note. Checked while the look is the current one.
class PresetCard : public QAbstractButton {
    Q_OBJECT

public:
    // `outline` is the miniature's shape inside a 118 × 50 rectangle at the origin.
    PresetCard(const Appearance::Preset& preset, QPainterPath outline, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintMiniature(QPainter& painter, const QRectF& rect) const;

    Appearance::Preset preset_;
    QPainterPath outline_;
};

} // namespace orlet
