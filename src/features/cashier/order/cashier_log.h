#pragma once

#include "core/utils/log_category.h"

namespace features::cashier {

// The cashier area's log: "[cashier] ..." lines.
inline const utils::LogCategory cashierLog("zerbano.cashier", QStringLiteral("cashier"));
// The cart's kitchen reconciliation: "[cashierReconcile] ..." lines.
inline const utils::LogCategory reconcileLog("zerbano.cashier.reconcile", QStringLiteral("cashierReconcile"));
// The billing of seats closed by waiters: "[closedOrderBill] ..." lines.
inline const utils::LogCategory closedBillLog("zerbano.cashier.closedbill", QStringLiteral("closedOrderBill"));

}  // namespace features::cashier
