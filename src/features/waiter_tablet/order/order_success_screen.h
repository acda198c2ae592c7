#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/waiter_tablet/taking/order_details_model.h"

#include "core/widgets/keyed_rows.h"

#include <QWidget>

#include <memory>

#include <optional>
#include <utility>
#include <vector>

namespace features::waiter_tablet {

class PulseHalo;
class StageCard;

// "/waiter/order/success": the sent order followed live through the kitchen, with DETAILS,
// ADD MORE ITEMS and MENU. It cannot be popped; back leads to the same seat's order screen.
class OrderSuccessScreen : public QWidget {
    Q_OBJECT
public:
    OrderSuccessScreen(DetailsInputs route, state::ProviderContainer &container, QWidget *parent = nullptr);
    OrderStatus shownStatus() const { return status_; }
    // The order is still queued on this tablet: the screen says so and shows no number.
    bool showsQueued() const { return queued_; }
    void openDetails();
    void backToOrder();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void placeButtons(bool narrow);

    DetailsInputs route_;
    OrderStatus status_ = OrderStatus::placed;
    bool queued_ = false;
    state::ProviderWatcher *watcher_;
    QLabel *mark_;
    QLabel *title_;
    QLabel *subtitle_;
    QLabel *table_;
    QLabel *eta_;
    StageCard *stages_;
    QLabel *orderId_;
    QGridLayout *buttons_;
    AppButton *details_;
    AppButton *addMore_;
    AppButton *menu_;
    int narrow_ = -1;
};

// The order details sheet of a sent order.
class OrderDetailsSheet : public QWidget {
    Q_OBJECT
public:
    OrderDetailsSheet(DetailsInputs inputs, state::ProviderContainer &container);

private:
    void refresh();
    void leave(bool addItems);

    DetailsInputs inputs_;
    state::ProviderWatcher *watcher_;
    QLabel *header_;
    QLabel *status_;
    PulseHalo *statusDot_;
    QLabel *time_;
    QLabel *count_;
    QWidget *loading_;
    QLabel *syncing_;
    std::unique_ptr<widgets::KeyedRows<int, WaiterOrderItem>> lines_;  // by place in the order
    QLabel *subtotal_;
    QLabel *taxLabel_;
    QLabel *tax_;
    QLabel *total_;
    QLabel *table_;
    QLabel *seat_;
    QLabel *waiter_;
};

}  // namespace features::waiter_tablet
