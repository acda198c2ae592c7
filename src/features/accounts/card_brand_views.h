#pragma once

// A card scheme's mark, its card-shaped tile (payments and bank screen) and its chip (the
// cashier's card-scheme row). They keep no selection of their own: a tap runs the owner's action.

#include "features/accounts/card_brand.h"

#include <QWidget>

#include <functional>

class QPainter;

namespace features::accounts {

// Draws the scheme's mark at `size` with its left edge at x and its middle at y; returns its
// width. A null painter only measures.
double paintCardMark(QPainter *painter, const CardBrand &brand, double size, bool compact, double x, double y);

class CardBrandTile : public QWidget {
    Q_OBJECT
public:
    CardBrandTile(CardBrand brand, bool selected, std::function<void()> onTap, double width = 150,
                  QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CardBrand brand_;
    bool selected_;
    std::function<void()> onTap_;
};

class CardBrandChip : public QWidget {
    Q_OBJECT
public:
    CardBrandChip(CardBrand brand, bool selected, std::function<void()> onTap, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CardBrand brand_;
    bool selected_;
    std::function<void()> onTap_;
};

}  // namespace features::accounts
