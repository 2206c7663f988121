#pragma once

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// One line of text with monospaced digits, in the system font: a number that changes keeps
// its width, and only this item redraws when it does.
class TabularText : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // clang-format off
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged) ///< white unless set
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY fontChanged) ///< points; 12 unless set
    Q_PROPERTY(int weight READ weight WRITE setWeight NOTIFY fontChanged) ///< Font.DemiBold unless set
    Q_PROPERTY(int horizontalAlignment READ horizontalAlignment WRITE setHorizontalAlignment NOTIFY alignmentChanged) ///< Text.AlignRight unless set
    // clang-format on

public:
    explicit TabularText(QQuickItem* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    qreal size() const { return size_; }
    void setSize(qreal size);
    int weight() const { return weight_; }
    void setWeight(int weight);
    int horizontalAlignment() const { return alignment_; }
    void setHorizontalAlignment(int alignment);

    QFont font() const;
    void paint(QPainter* painter) override;

signals:
    void textChanged();
    void colorChanged();
    void fontChanged();
    void alignmentChanged();

private:
    void updateImplicitSize();

    QString text_;
    QColor color_ = Qt::white;
    qreal size_ = 12;
    int weight_ = QFont::DemiBold;
    int alignment_ = Qt::AlignRight;
};

} // namespace orlet
