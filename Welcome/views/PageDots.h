#pragma once

#include <QWidget>

namespace orlet {

// A row of page dots: the current page's in the accent colour, the others faint.
class PageDots : public QWidget {
    Q_OBJECT

public:
    static constexpr int diameter = 7;
    static constexpr int gap = 6;

    PageDots(int count, QWidget* parent = nullptr);

    void setCurrent(int current);
    int current() const { return current_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_;
    int current_ = 0;
};

} // namespace orlet
