#pragma once

#include <QRectF>
#include <QWidget>

class QPainter;

namespace features::waiter_tablet {

// The vegetarian mark in `box`: a small square outline with a dot, green for a vegetarian item
// and red for any other.
void paintVegMark(QPainter &painter, const QRectF &box, bool veg);

// The mark as a 14 x 14 widget, for a row laid out by a layout.
class VegMark : public QWidget {
    Q_OBJECT
public:
    explicit VegMark(QWidget *parent = nullptr);
    void setVeg(bool veg);
    bool veg() const { return veg_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool veg_ = true;
};

}  // namespace features::waiter_tablet
