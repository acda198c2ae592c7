#pragma once

// The order cards of a list, side by side in as many columns as the width holds (one on a
// phone), in the list's order left to right and then down. A card placed again keeps its place
// in the widget tree, so a focused one keeps its focus.

#include "core/widgets/widgets_fwd.h"

#include <QList>
#include <QWidget>

namespace features::delivery {

class OrderColumns : public QWidget {
    Q_OBJECT
public:
    // The narrowest a card may be before the cards go one column fewer.
    static constexpr int kMinCardWidth = 300;

    explicit OrderColumns(QWidget *parent = nullptr);
    // Shows `cards` in this order; cards left out are handed back, neither hidden nor deleted.
    QList<QWidget *> setCards(const QList<QWidget *> &cards);
    const QList<QWidget *> &cards() const { return cards_; }
    int columns() const { return columns_; }
    static int columnsFor(int width, int spacing);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QGridLayout *grid_;
    QList<QWidget *> cards_;
    int columns_ = 1;
};

}  // namespace features::delivery
