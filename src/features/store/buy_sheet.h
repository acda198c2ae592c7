#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/store/shop_product.h"

#include <QPointer>
#include <QWidget>

namespace features::store {

// The sheet behind "Buy Now": quantity 1 to 99, the delivery address, and the pay button that
// asks the server for an order and opens its payment page in the browser.
class BuySheet : public QWidget {
    Q_OBJECT
public:
    BuySheet(ShopProduct product, QString address, state::ProviderContainer &container, QWidget *parent = nullptr);
    int quantity() const { return quantity_; }
    bool isBusy() const { return busy_; }
    void step(int by);
    void buy();
    // Shows the spinner on the pay button (pictures).
    void setBusy(bool busy);

private:
    void showQuantity();

    ShopProduct product_;
    state::ProviderContainer &container_;
    int quantity_ = 1;
    bool busy_ = false;
    QLabel *quantityLabel_;
    QPlainTextEdit *address_;
    AppButton *pay_;
};

// Opens the buy sheet for `product` over the window of `from`.
void openBuySheet(QWidget *from, const ShopProduct &product, state::ProviderContainer &container);

}  // namespace features::store
