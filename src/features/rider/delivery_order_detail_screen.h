#pragma once

// The rider's screen of one delivery: the stage among Accepted, Picked up, On the way and
// Delivered (read from the order document each time), the amount to collect, the customer with
// call and navigation, the items, and one swipe to the next stage. The last swipe asks for the
// customer's code, collects the payment and marks the order delivered. An order cancelled while
// the screen is open shows "Order cancelled" instead of the swipe.

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/rider/rider_lists.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <vector>

namespace features::delivery {
class IconLine;
}

namespace features::rider {

class StageTimeline;
class SwipeToConfirm;

// The message the delivered step shows for a markDelivered answer (a time-out counts as true).
QString deliveredMessage(bool marked, const QString &amount);

class DeliveryOrderDetailScreen : public QWidget {
    Q_OBJECT
public:
    DeliveryOrderDetailScreen(QString orderId, WaiterOrder opened, QString riderId, QString riderName,
                              state::ProviderContainer &container);

private:
    void refresh();
    WaiterOrder liveOrder();
    QCoro::Task<> advance();
    QCoro::Task<> deliver(WaiterOrder order, RestaurantSettings settings);
    void message(const QString &text);

    QString orderId_;
    WaiterOrder opened_;
    QString riderId_;
    QString riderName_;
    std::optional<DeliveryStage> shownStage_;
    QLabel *title_;
    StageTimeline *timeline_;
    QLabel *amount_;
    QLabel *payBadge_;
    delivery::IconLine *customerName_;
    delivery::IconLine *customerPhone_;
    delivery::IconLine *customerAddress_;
    QWidget *actions_;
    QWidget *mapPanel_;                      // "Open in Google Maps", shown while the order has a map link
    std::vector<QWidget *> actionButtons_;  // call the customer, call the restaurant, navigate
    std::vector<QString> links_;             // what each opens; empty hides it
    QLabel *items_;
    QVBoxLayout *stageBox_;
    state::ProviderWatcher *watcher_;
};

}  // namespace features::rider
