#pragma once

// Counter parcels sent to the kitchen in the last 24 hours that have no bill yet.

#include "features/cashier/order/cashier_providers.h"

#include <QSet>
#include <QString>

#include <functional>
#include <vector>

namespace features::cashier {

// `billedKitchenOrderIds` is asked only when some primary is found (it reads every stored bill).
std::vector<FiredParcel> firedUnbilledParcels(const std::vector<WaiterOrder> &activeOrders, const DateTime &now,
                                              const std::function<QSet<QString>()> &billedKitchenOrderIds);

}  // namespace features::cashier
