#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"
#include "features/store/shop_product.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace features::store {

// "Buy a Printer": the maker's printers on sale, two to a row; a card opens the product page,
// "My Orders" the restaurant's orders. Pulling down asks the server again.
class PrinterStoreScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit PrinterStoreScreen(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh() override;
    QWidget *card(const ShopProduct &product);

    PullToRefresh *pull_;
    QStackedWidget *states_;
    QWidget *grid_;
    QGridLayout *cells_;
    struct Card {
        ShopProduct product;
        QPointer<QWidget> widget;
    };
    QHash<QString, Card> cards_;  // by product id
    std::vector<QWidget *> placed_;
};

// Opens a page of the shop over the current one.
void pushStorePage(const QString &address, QWidget *page);

}  // namespace features::store
