#pragma once

#include "core/state/state_fwd.h"
#include "models/menu.h"

#include <QHash>
#include <QScrollArea>

#include <vector>

namespace features::waiter_tablet {

class MenuItemCard;

// The menu tab's single column of cards, built lazily: only the cards in view (and a screenful
// around them) exist. A new list keeps the cards of items still shown.
class MenuCardColumn : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kSpacing = 12;
    static constexpr int kTrailingRoom = 180;  // the last card scrolls above the cart bar

    MenuCardColumn(state::ProviderContainer &container, QWidget *parent = nullptr);
    void setItems(std::vector<MenuItem> items);
    int itemCount() const { return int(items_.size()); }
    // The card of a row when it is built.
    MenuItemCard *cardAt(int row) const;
    int builtCards() const { return int(cards_.size()); }
    // Builds the cards of the rows in view now (layout and scrolling do it by themselves).
    void placeCards();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int rowTop(int row) const;

    state::ProviderContainer &container_;
    QWidget *canvas_;
    std::vector<MenuItem> items_;
    QHash<QString, MenuItemCard *> cards_;  // by item id
};

}  // namespace features::waiter_tablet
