#pragma once

// What the counter's table, online and parcel pieces need from the bills on this device and
// from the shared order documents, behind one provider so tests can answer in their place.

#include "core/state/providers.h"
#include "core/utils/date_time.h"
#include "core/utils/result.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace features::cashier {

// A bill stored on this device, as far as these pieces read it.
struct LocalBill {
    QString billNumber;
    double total = 0;
    bool operator==(const LocalBill &) const = default;
};

struct TableServices {
    // The live bill of `now`'s day on the channel with that partner reference (local bills only).
    std::function<std::optional<LocalBill>(QString channel, QString reference, DateTime now)> billedPartnerOrder;
    // The live bill that paid a kitchen order.
    std::function<std::optional<LocalBill>(QString kitchenOrderId)> billOfKitchenOrder;
    // The bill with that number, voided ones left out.
    std::function<std::optional<LocalBill>(QString billNumber)> billByNumber;
    // Marks a waiting parcel paid and sends it to the kitchen.
    std::function<QCoro::Task<utils::Result<>>(QString orderId, QString billNumber, double total)> releaseParcel;
    // Rewrites the table and seat of kitchen orders (a queued write counts as done).
    std::function<QCoro::Task<utils::Result<>>(std::vector<WaiterOrder> orders, int64_t seat, int64_t table)> moveOrders;
};

extern const state::Provider<TableServices> tableServicesProvider;

}  // namespace features::cashier
