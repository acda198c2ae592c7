#pragma once

#include <QAbstractButton>

// One destination of the shell's rail or bottom bar: a glyph above its label; the selected one
// in the accent colour, its glyph filled, over a faint indicator.
class NavigationItem : public QAbstractButton {
    Q_OBJECT
public:
    NavigationItem(const QString &label, const QString &glyph, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override { return {80, 64}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString glyph_;
    bool selected_ = false;
};

// Draws the named glyph ("dashboard", "pointOfSale", "restaurantMenu", "barChart", "settings")
// in `box`, outlined or filled.
class QPainter;
void paintGlyph(QPainter &painter, const QRectF &box, const QString &name, bool filled, const QColor &color);
