#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"

#include <QWidget>

namespace features::menu {
class CardPhotoCache;
}

namespace features::cashier {

class CategoryRail;
class MenuCardDelegate;
class MenuCardGrid;
class MenuCardListModel;

// The cashier's menu: the category rail beside a search field over the card grid. It keeps no
// menu of its own; the menu view follows the menu and the filters, the cards follow the cart.
class MenuGridPanel : public QWidget {
    Q_OBJECT
public:
    explicit MenuGridPanel(bool tablet, state::ProviderContainer &container, QWidget *parent = nullptr);

    MenuCardListModel *cards() const { return model_; }
    MenuCardGrid *grid() const { return grid_; }
    // Enter in the search field.
    void quickAddFromSearch();
    void tapCard(int row);

private:
    void refreshMenu();
    void refreshCart();
    void reorderCards(int fromRow, int toRow);
    void moveCategory(int oldIndex, int newSlot);

    bool tablet_;
    menu::CardPhotoCache *photos_;
    MenuCardListModel *model_;
    MenuCardDelegate *delegate_;
    CategoryRail *rail_;
    QLineEdit *search_;
    MenuCardGrid *grid_;
    QLabel *noItems_;
    QStackedLayout *gridStack_;
    state::ProviderWatcher *menuWatcher_;
    state::ProviderWatcher *cartWatcher_;
};

}  // namespace features::cashier
