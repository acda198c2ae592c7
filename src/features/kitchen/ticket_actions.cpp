/*
 * Carries out the taps on a ticket as coroutines that write through the order service. Each one
 * awaits its write and logs a failure, so the caller gets no result to check. The parameters are
 * taken by value and live in the coroutine, which keeps them valid after the ticket that started
 * it is gone.
 */
#include "features/kitchen/ticket_actions.h"

#include "features/kitchen/kitchen_log.h"
#include "features/kitchen/ticket_model.h"

namespace features::kitchen {

QCoro::Task<> flipStatus(WaiterOrderService orders, QString orderId, OrderStatus status) {
    auto writing = orders.updateStatus(orderId, status);
    const auto ok = co_await writing;
    if (!ok) kitchenLog(QStringLiteral("status %1 not written for %2").arg(OrderStatusExt::name(status), orderId));
}

QCoro::Task<> serveAll(WaiterOrderService orders, QString orderId) {
    auto serving = orders.markAllItemsServed(orderId);
    const auto lines = co_await serving;
    if (!lines) kitchenLog(QStringLiteral("lines not marked served for %1").arg(orderId));
    // Runs after the lines have been answered, whatever the answer was, so the status write never
    // overtakes them.
    co_await flipStatus(orders, orderId, OrderStatus::served);
}

QCoro::Task<> toggleLine(WaiterOrderService orders, WaiterOrder order, int index) {
    if (index < 0 || index >= int(order.items.size())) co_return;
    // Refers into the coroutine's own copy of the order, so it stays valid across the await.
    const WaiterOrderItem &item = order.items[size_t(index)];
    const bool serving = servingMode(order);
    const waiter::ItemFlag flag = serving ? waiter::ItemFlag::served : waiter::ItemFlag::done;
    const QString key = waiter::lineKey(item);
    // Writes the opposite of what this copy of the order shows: on a preparing order, a line not
    // yet done is sent as done. The service gets the key along with the index to identify the
    // line.
    auto flipping = orders.setItemFlag(order.id, index, key, flag, !lineCounted(item, serving));
    const auto ok = co_await flipping;
    if (!ok) kitchenLog(QStringLiteral("line %1 of %2 not flipped").arg(index).arg(order.id));
}

QCoro::Task<> toggleRush(WaiterOrderService orders, WaiterOrder order) {
    auto writing = orders.setRush(order.id, !order.isRush);
    const auto ok = co_await writing;
    if (!ok) kitchenLog(QStringLiteral("rush not written for %1").arg(order.id));
}

PrintTap printTap(PrinterConnectionStatus status) {
    // Has to come before the next check, which would otherwise report a busy printer as no
    // printer.
    if (status == PrinterConnectionStatus::printing) return PrintTap::ignore;
    if (status != PrinterConnectionStatus::connected) return PrintTap::noPrinter;
    return PrintTap::print;
}

}  // namespace features::kitchen
