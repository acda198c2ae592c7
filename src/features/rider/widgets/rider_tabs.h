#pragma once

// The rider shell's three tabs: Orders (the online toggle, own deliveries, the orders waiting
// for a rider), Earnings (today's figures and deliveries) and Profile (lifetime figures, log
// out). Each watches the rider's lists and redraws in place.

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "models/restaurant_settings.h"
#include "models/waiter_order.h"

#include "core/widgets/keyed_rows.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace features::rider {

class OnlineDot;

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
    struct Section {
        QWidget *head = nullptr;
        QLabel *count = nullptr;
        QWidget *box = nullptr;
        std::map<QString, std::pair<WaiterOrder, QWidget *>> cards;  // by order id, with the order drawn
    };
    void refresh();
    // Keeps one card per order: a card whose order did not change stays the same widget.
    void place(Section &section, const std::vector<WaiterOrder> &orders,
               const std::function<QWidget *(const WaiterOrder &)> &build);
    QWidget *myCard(const WaiterOrder &order, const RestaurantSettings &settings);
    QWidget *waitingCard(const WaiterOrder &order);

    TabActions actions_;
    Section mine_;
    Section waiting_;
    QLabel *loading_;
    QWidget *empty_;
    QLabel *emptyTitle_;
    QLabel *emptyLine_;
    std::optional<RestaurantSettings> drawnWith_;
    QAbstractButton *online_;
    OnlineDot *onlineDot_;
    QLabel *onlineTitle_;
    QLabel *onlineLine_;
    QVBoxLayout *list_;
    state::ProviderWatcher *watcher_;
};

// The cash a rider still has to hand in, shown only while there is some.
struct CashCard {
    QWidget *frame = nullptr;
    QLabel *count = nullptr;
    QLabel *amount = nullptr;
};

class EarningsTab : public QWidget {
    Q_OBJECT
public:
    explicit EarningsTab(state::ProviderContainer &container);

private:
    void refresh();

    QWidget *page_;
    CashCard cash_;
    QLabel *count_;
    QLabel *collected_;
    QLabel *cashTaken_;
    QLabel *card_;
    QLabel *fees_;
    QLabel *none_;
    std::unique_ptr<widgets::KeyedRows<QString, WaiterOrder>> done_;
    state::ProviderWatcher *watcher_;
};

class ProfileTab : public QWidget {
    Q_OBJECT
public:
    ProfileTab(state::ProviderContainer &container, TabActions actions);

private:
    void refresh();

    TabActions actions_;
    QWidget *page_;
    QLabel *name_;
    QLabel *mobile_;
    QLabel *lifetime_;
    QLabel *collected_;
    CashCard cash_;
    state::ProviderWatcher *watcher_;
};

}  // namespace features::rider
