#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/purchases/purchase_list_model.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

#include <vector>

namespace features::purchases {

// The "PURCHASES" tab: search, category chips and the bill cards of the live list; a card opens
// the bill's detail sheet. A card is made once per bill and kept while the bill stays as it was;
// the filter only shows or hides cards.
class PurchaseListTab : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit PurchaseListTab(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh() override;
    // `previous` is the list the cards were made for; `remakeAll` when what every card shows changed.
    void placeCards(const std::vector<PurchaseBill> &previous, bool remakeAll);
    void addCards(int generation);
    void applyFilter();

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
    std::vector<AppCard *> cards_;  // one per bill, null until its batch is made
    QStringList shownChips_;
    QString chosen_ = kAllCategories;
    bool loaded_ = false;
    int generation_ = 0;
};

}  // namespace features::purchases
