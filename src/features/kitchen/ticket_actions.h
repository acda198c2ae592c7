#pragma once

// The writes a kitchen ticket's controls make, through the order service. Each runs to its end
// even when the ticket is gone; a failed write leaves the order as the live list shows it.

#include "core/printer/printer_state.h"
#include "features/waiter/order/waiter_order_service.h"
#include "models/waiter_order.h"

#include <QCoroTask>

#include <optional>

class PrinterServiceNotifier;
struct RestaurantSettings;

namespace features::kitchen {

using waiter::WaiterOrderService;

QCoro::Task<> flipStatus(WaiterOrderService orders, QString orderId, OrderStatus status);
// Every stored line served, then the order served (the status even when the lines failed).
QCoro::Task<> serveAll(WaiterOrderService orders, QString orderId);
// Flips the tapped line's flag only (done, or served in serving mode); a line that is gone
// leaves the order unchanged.
QCoro::Task<> toggleLine(WaiterOrderService orders, WaiterOrder order, int index);
// Writes the opposite of what the card shows.
QCoro::Task<> toggleRush(WaiterOrderService orders, WaiterOrder order);

enum class PrintTap { ignore, noPrinter, print };
PrintTap printTap(PrinterConnectionStatus status);
inline const QString kNoPrinterMessage =
    QStringLiteral("No printer connected. Tap the printer icon in the topbar to scan.");
inline const QString kPrintFailedMessage = QStringLiteral("Print failed. Reconnect the printer and retry.");

}  // namespace features::kitchen
