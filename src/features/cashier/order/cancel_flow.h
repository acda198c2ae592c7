#pragma once

// Cancelling a kitchen order from the counter, after the void confirmation: the order and its
// active later rounds in one checked write, then one audit record per cancelled order.

#include "core/utils/result.h"
#include "features/cashier/order/cancel_rules.h"
#include "features/cashier/order/order_edit_log.h"
#include "features/waiter/order/waiter_order_service.h"

#include <QCoroTask>
#include <QString>

namespace features::cashier {

// What was cancelled (written, or queued while the cloud was out of reach): the order, then its
// later rounds; else the failure with the refusal or "Cancel failed — try again". `refusal` judges
// the stored order (empty: cancel it); the counter's own rule by default. Each cancelled order is
// logged in `edits`.
QCoro::Task<utils::Result<Orders>> cancelKitchenOrder(features::waiter::WaiterOrderService orders,
                                                      OrderEditService edits, WaiterOrder order, Orders rounds,
                                                      QString by, QString reason,
                                                      features::waiter::OrderCheck refusal = cancelRefusal);

}  // namespace features::cashier
