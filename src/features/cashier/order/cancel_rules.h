#pragma once

// The counter's rules for cancelling a kitchen order, without widgets: whether the stored order may
// go now, the audit record of each cancelled order and the message after.

#include "features/cashier/order/order_edit_log.h"
#include "models/waiter_order.h"

#include <QString>

#include <vector>

namespace features::cashier {

using Orders = std::vector<WaiterOrder>;

// The audit record of one cancelled order.
OrderCancellation cancellationOf(const WaiterOrder &order, const QString &billNumber, const QString &by,
                                 const QString &reason);
// The stored order's reason not to cancel it now, or "".
QString cancelRefusal(const WaiterOrder &stored);
QString cancelOutcome(bool cancelled, bool slipStarted, const QString &orderNumber);

}  // namespace features::cashier
