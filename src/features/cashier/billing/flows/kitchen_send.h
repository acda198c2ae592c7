#pragma once

// Writing the counter's kitchen order and printing its ticket under this device's claim: shared
// by SEND KOT, the delivery dispatch and the work after a bill.

#include "core/state/provider_container.h"
#include "features/cashier/billing/flows/flow_messenger.h"
#include "features/cashier/order/cashier_side_state.h"
#include "features/cashier/order/current_order.h"
#include "features/waiter/order/waiter_order_service.h"
#include "models/restaurant_settings.h"
#include "models/waiter_order.h"

#include <QCoroTask>

#include <optional>
#include <vector>

namespace features::cashier {

// The bound every flow puts on a counter's kitchen order write.
inline constexpr int64_t kKitchenSendMs = 9'000;

struct KitchenSendOptions {
    std::optional<DeliveryInfo> delivery{};
    std::optional<std::vector<BillItem>> itemsOverride{};  // none: every line of the cart
    std::optional<QString> parentOrderId{};
    std::optional<QString> inheritNumber{};
    bool runningOrder = false;
};

// The id and number are none when nothing was written.
struct KitchenSendResult {
    std::optional<QString> id;
    std::optional<QString> number;
    std::optional<WaiterOrder> order;
};

// The document for `cart`, read from the container now; none without a restaurant or lines.
std::optional<WaiterOrder> buildCashierOrder(state::ProviderContainer &container, const CurrentOrder &cart,
                                             const std::optional<QString> &customerName,
                                             const KitchenSendOptions &options);
// Writes a built document; the number is the one to show, none when it was not saved.
QCoro::Task<KitchenSendResult> writeCashierOrder(features::waiter::WaiterOrderService orders, WaiterOrder order);

// The live kitchen orders now (empty while the list has no data).
std::vector<WaiterOrder> activeOrdersNow(state::ProviderContainer &container);
std::optional<WaiterOrder> activeOrderById(state::ProviderContainer &container, const QString &id);
// The zone of the order's table, except for a counter parcel (table 0).
std::optional<QString> ticketZoneName(state::ProviderContainer &container, const WaiterOrder &order);

// Claims the ticket for this device and starts its print; the answer is handled when it comes:
// an uncertain print keeps the claim, a clear failure gives it back. Messages through `messenger`.
void printTicketUnderClaim(state::ProviderContainer &container, FlowMessenger messenger, WaiterOrder order,
                           RestaurantSettings settings);

}  // namespace features::cashier
