#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/store/shop_product.h"

#include <QWidget>

namespace features::store {

// One printer: its photos one at a time (a swipe or a dot turns the page), name, price and
// details, and "Buy Now" at the bottom.
class ProductDetailScreen : public QWidget {
    Q_OBJECT
public:
    ProductDetailScreen(ShopProduct product, state::ProviderContainer &container, QWidget *parent = nullptr);
    int currentPicture() const;
    void showPicture(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintDots();

    ShopProduct product_;
    state::ProviderContainer &container_;
    QStackedWidget *pager_ = nullptr;
    QWidget *dots_ = nullptr;
    int pressX_ = -1;
};

}  // namespace features::store
