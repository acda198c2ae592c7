#pragma once

// The work after a bill is saved: a fired parcel marked paid with its later rounds (A), a fresh
// parcel sent to the kitchen and marked paid (B), the receipt (C), and the seat's kitchen orders
// marked billed or the held parcel released (D). It reads and writes only through the
// application's container and the values taken before the cart was reset.

#include "core/state/provider_container.h"
#include "core/utils/result.h"
#include "features/cashier/billing/flows/flow_messenger.h"
#include "features/cashier/order/cashier_side_state.h"
#include "features/cashier/order/current_order.h"
#include "features/waiter/order/waiter_order_service.h"
#include "models/bill.h"
#include "models/order_status.h"
#include "models/restaurant_settings.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

namespace features::cashier {

struct AfterSaveContext {
    state::ProviderContainer *container = nullptr;
    FlowMessenger messenger;
    Bill bill;
    CurrentOrder cart;
    bool printReceipt = true;
    bool canPrint = false;
    RestaurantSettings settings;
    std::optional<ParcelInfo> parcelInfo;
    std::optional<QString> parcelOrderId;
    QStringList linkedIds;
    std::optional<KotFired> fired;
    QStringList firedChildren;  // later rounds of the fired parcel without a bill number
    std::optional<DeliveryInfo> delivery;
};

// D's writes, started the moment the bill is saved: queued writes outlive a restart of the till,
// so a saved bill never leaves its kitchen orders open. Awaited in step D.
struct KitchenStamps {
    std::optional<QCoro::Task<QStringList>> billed;  // the ids that did not clear
    std::optional<QCoro::Task<utils::Result<>>> released;  // the held parcel went to the kitchen
};
KitchenStamps startKitchenStamps(const AfterSaveContext &context);

QCoro::Task<> afterBillSaved(AfterSaveContext context, KitchenStamps stamps);

// markParcelPaid with up to `attempts` tries, each bounded at 8 s, 2 s apart; the last failure
// when none went through (each logged).
QCoro::Task<utils::Result<>> markParcelPaidWithRetries(features::waiter::WaiterOrderService orders, QString orderId,
                                                       QString billNumber, double total,
                                                       std::optional<OrderStatus> releaseTo, int attempts = 3);

}  // namespace features::cashier
