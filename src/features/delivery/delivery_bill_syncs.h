#pragma once

// Three listeners the root keeps alive on every device, keeping this device's bills in line with
// what happens to delivery orders later: the void of an unpaid bill whose kitchen order was
// cancelled; the bill of a delivered web order (minted once across devices under a cloud claim)
// with a one-time repair of stored bills; and the copy of a delivered order's final payment onto
// its bill. Each decides for itself, at every list, whether this device acts.

#include "core/state/providers.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace features::delivery {

extern const state::Provider<void> cancelledOrderBillVoidProvider;
extern const state::Provider<void> customerDeliveryBillProvider;
extern const state::Provider<void> deliveryBillSyncProvider;

// What the customer delivery bill remembers for the life of its listener.
struct CustomerBillMemory {
    bool repairDone = false;
    QSet<QString> inFlight;
};

// One pass of each listener over a list (the listeners' bodies).
QCoro::Task<> voidCancelledOrderBills(state::ProviderContainer &container, std::vector<WaiterOrder> cancelled);
QCoro::Task<> billCustomerDeliveries(state::ProviderContainer &container, std::vector<WaiterOrder> orders,
                                     std::shared_ptr<CustomerBillMemory> memory);
// Answers how many bills it changed; the walk hands it each order once.
using OrderVisit = std::function<void(const WaiterOrder &)>;
using OrderWalk = std::function<void(const OrderVisit &)>;
int syncDeliveryBills(state::ProviderContainer &container, const std::vector<WaiterOrder> &orders);
int syncDeliveryBills(state::ProviderContainer &container, const OrderWalk &walk);

// The dashboard's figures and the reports' bills are computed again.
void billsChanged(state::ProviderContainer &container);

}  // namespace features::delivery
