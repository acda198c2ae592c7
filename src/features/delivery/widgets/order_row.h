#pragma once

// One delivery or pickup order as a card in the delivery orders sheet: everything about it at a
// glance and every action the counter takes on it. Built once; setOrder() updates it in place.

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/delivery/order_row_model.h"
#include "models/waiter_order.h"

#include <QFrame>

namespace features::delivery {

class IconLine;

class OrderRow : public QFrame {
    Q_OBJECT
public:
    OrderRow(WaiterOrder order, state::ProviderContainer &container, QWidget *parent = nullptr);
    void setOrder(const WaiterOrder &order);
    const WaiterOrder &order() const { return order_; }
    // Redraws the time line (the sheet's half-minute tick).
    void refreshTime() { refresh(); }

private:
    void refresh();
    void acceptOrReject();
    void markReady();
    void settle();
    void editCustomer();
    void assignRider();
    void toggleVerified();
    void printReceipt();

    WaiterOrder order_;
    OrderRowView view_;
    QLabel *number_;
    Pill *weDeliver_;
    Pill *pickup_;
    Pill *status_;
    QLabel *value_;
    IconLine *time_;
    QLabel *customer_;
    IconLine *address_;
    IconLine *phone_;
    QLabel *items_;
    AppButton *accept_;
    AppButton *markReady_;
    AppButton *settle_;
    AppButton *editItems_;
    AppButton *editCustomer_;
    QLabel *charge_;
    IconLine *code_;
    QPushButton *rider_;
    QLabel *riderText_;
    QLabel *riderChevron_;
    IconLine *footer_;
    AppButton *verify_;
    state::ProviderWatcher *watcher_;
};

}  // namespace features::delivery
