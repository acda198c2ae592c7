#pragma once

// The rider shell's three tabs: Orders (the online toggle, own deliveries, the orders waiting
// for a rider), Earnings (today's figures and deliveries) and Profile (lifetime figures, log
// out). Each watches the rider's lists and redraws in place.

#include "models/waiter_order.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::rider {

struct TabActions {
    std::function<void(const WaiterOrder &order)> openOrder;   // START / CONTINUE DELIVERY
    std::function<void(const WaiterOrder &order)> claimOrder;  // CLAIM THIS ORDER / ENTER PICKUP PIN
    std::function<void()> logout;
};

class OrdersTab : public QWidget {
    Q_OBJECT
public:
    OrdersTab(state::ProviderContainer &container, TabActions actions);

private:
    void refresh();

    TabActions actions_;
    QCheckBox *online_;
    QLabel *onlineTitle_;
    QLabel *onlineLine_;
    QVBoxLayout *list_;
    state::ProviderWatcher *watcher_;
};

class EarningsTab : public QWidget {
    Q_OBJECT
public:
    explicit EarningsTab(state::ProviderContainer &container);

private:
    void refresh();

    QVBoxLayout *list_;
    state::ProviderWatcher *watcher_;
};

class ProfileTab : public QWidget {
    Q_OBJECT
public:
    ProfileTab(state::ProviderContainer &container, TabActions actions);

private:
    void refresh();

    TabActions actions_;
    QVBoxLayout *list_;
    state::ProviderWatcher *watcher_;
};

}  // namespace features::rider
