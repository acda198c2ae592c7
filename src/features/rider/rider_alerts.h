#pragma once

// The rider shell's alert runs: a full-screen alert for each new offer (only while online) and
// for each order newly assigned to the rider (also while offline). Orders present when counting
// began never alert; one run at a time, none unless the shell is on top with nothing over it;
// orders that arrive meanwhile stay unseen and alert at the next change once the shell is idle,
// or as soon as a sheet or page of the shell's own has closed over them.

#include "models/waiter_order.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace features::rider {

class RiderAlerts {
public:
    struct Hooks {
        std::function<bool()> online;
        std::function<bool()> onTop;      // the shell is the top page, no sheet or dialog over it
        std::function<bool()> activeLoaded;
        std::function<std::vector<WaiterOrder>()> offers;    // the current offers
        std::function<std::vector<WaiterOrder>()> assigned;  // the rider's current own deliveries
        // Asks the rider with an offer alert: true when the rider took it (claimed, its screen opened
        // and closed).
        std::function<QCoro::Task<bool>(WaiterOrder order)> askToTakeOffer;
        // Presents an order assigned to the rider (the screen opened and closed on "VIEW ORDER").
        std::function<QCoro::Task<>(WaiterOrder order)> presentAssigned;
    };
    explicit RiderAlerts(Hooks hooks);
    ~RiderAlerts();

    void onlineChanged(bool online);
    void offersChanged(const std::vector<WaiterOrder> &offers);
    void assignedChanged(const std::vector<WaiterOrder> &assigned);
    // The live list has loaded. Its first value can equal the empty one shown while loading and
    // then changes neither derived list, so the seen sets still waiting for a first list fill here.
    void listLoaded();
    // A sheet or page the shell opened has closed: what arrived under it alerts now, without
    // waiting for another change that may never come (a claim confirmed while its sheet was up).
    void backOnTop();
    // An order claimed from an offer alert: its arrival among own deliveries alerts nothing.
    void markAssignedSeen(const QString &orderId) { assigned_.ids.insert(orderId); }

    bool alerting() const { return alerting_; }

private:
    // The orders of one list met so far; none counted until its first list is known.
    struct Seen {
        QSet<QString> ids;
        bool seeded = false;
        void seed(const std::vector<WaiterOrder> &orders);
        void forget();
        // The orders not met yet, oldest first.
        std::vector<WaiterOrder> unseen(const std::vector<WaiterOrder> &orders) const;
    };

    // The unseen orders of `orders` while an alert may run, none otherwise.
    std::vector<WaiterOrder> toAlert(const std::vector<WaiterOrder> &orders, const Seen &seen) const;
    QCoro::Task<> runOffers(std::vector<WaiterOrder> fresh);
    QCoro::Task<> runAssigned(std::vector<WaiterOrder> fresh);

    Hooks hooks_;
    Seen offers_;
    Seen assigned_;
    bool alerting_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace features::rider
