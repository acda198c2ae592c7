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

// A card scheme a tap picks: it shows whether it is selected and runs the owner's action on a
// tap. The tile and the chip draw it each their own way.
class CardBrandPick : public QWidget {
    Q_OBJECT
public:
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

protected:
    CardBrandPick(CardBrand brand, bool selected, std::function<void()> onTap, QWidget *parent);
    void mouseReleaseEvent(QMouseEvent *event) override;

    CardBrand brand_;
    bool selected_;

private:
    std::function<void()> onTap_;
};

class CardBrandTile : public CardBrandPick {
    Q_OBJECT
public:
    CardBrandTile(CardBrand brand, bool selected, std::function<void()> onTap, double width = 150,
                  QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class CardBrandChip : public CardBrandPick {
    Q_OBJECT
public:
    CardBrandChip(CardBrand brand, bool selected, std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

}  // namespace features::accounts
