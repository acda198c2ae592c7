#pragma once

// The accept sheet of a delivery order waiting for the counter: number, value, customer, items,
// how long it has waited, the promised time, and ACCEPT (the order goes to the kitchen, its
// ticket prints here under this device's claim) or REJECT (with a reason the customer sees).
// It closes itself when the order leaves the waiting list elsewhere while it is idle.

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace features::delivery {

class AcceptSheet : public QWidget {
    Q_OBJECT
public:
    AcceptSheet(WaiterOrder order, state::ProviderContainer &container);

private:
    void refresh();
    void refreshEta();
    void followWaitingList();
    void accept();
    void reject();
    // Completes once the order carries the cloud's number, or after the order number wait.
    QCoro::Task<> awaitNumber();

    WaiterOrder order_;
    int minutes_;
    state::ProviderContainer *container_;
    bool custom_ = false;
    bool busy_ = false;
    QLabel *number_;
    QLabel *value_;
    QLabel *placed_;
    std::vector<Chip *> etaChips_;
    Chip *customChip_;
    AppTextField *typed_;
    AppButton *reject_;
    AppButton *accept_;
    state::ProviderWatcher *watcher_;
};

// Opens the sheet over `from`: true after an accept, false after a reject, none otherwise.
QCoro::Task<std::optional<bool>> showDeliveryAcceptSheet(QWidget *from, state::ProviderContainer &container,
                                                         WaiterOrder order);

}  // namespace features::delivery
