#pragma once

#include "features/purchases/purchase_list_model.h"

#include <QWidget>

#include <vector>

class AppCard;
class AppTextField;
class ChipRow;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::purchases {

// The "PURCHASES" tab: search, category chips and the bill cards of the live list; a card opens
// the bill's detail sheet. Cards are made once per list and only shown or hidden by the filter.
class PurchaseListTab : public QWidget {
    Q_OBJECT
public:
    explicit PurchaseListTab(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh();
    void rebuildCards();
    void addCards(int generation);
    void applyFilter();

    state::ProviderWatcher *watcher_;
    QStackedLayout *body_;
    QWidget *spinner_;
    QLabel *error_;
    QLabel *noBills_;
    QWidget *listPage_;
    AppTextField *search_;
    QPushButton *clear_;
    ChipRow *chips_;
    QWidget *cardsHost_;
    QVBoxLayout *cardColumn_;
    QLabel *message_;
    std::vector<PurchaseBill> bills_;
    StockCategories stock_;
    QString taxWord_;
    std::vector<AppCard *> cards_;
    QStringList shownChips_;
    QString chosen_ = kAllCategories;
    bool loaded_ = false;
    int generation_ = 0;
};

}  // namespace features::purchases
