#include "features/kitchen/ticket_actions.h"

#include "features/kitchen/kitchen_log.h"
#include "features/kitchen/ticket_model.h"
#include "features/waiter/order/waiter_order_service.h"

namespace features::kitchen {

using waiter::WaiterOrderService;

QCoro::Task<> flipStatus(QString orderId, OrderStatus status) {
    auto writing = WaiterOrderService::updateStatus(orderId, status);
    const auto ok = co_await writing;
    if (!ok) kitchenLog(QStringLiteral("status %1 not written for %2").arg(OrderStatusExt::name(status), orderId));
}

QCoro::Task<> serveAll(QString orderId) {
    auto serving = WaiterOrderService::markAllItemsServed(orderId);
    const auto lines = co_await serving;
    if (!lines) kitchenLog(QStringLiteral("lines not marked served for %1").arg(orderId));
    co_await flipStatus(orderId, OrderStatus::served);
}

QCoro::Task<> toggleLine(WaiterOrder order, int index) {
    if (index < 0 || index >= int(order.items.size())) co_return;
    const WaiterOrderItem &item = order.items[size_t(index)];
    const bool serving = servingMode(order);
    const waiter::ItemFlag flag = serving ? waiter::ItemFlag::served : waiter::ItemFlag::done;
    const QString key = WaiterOrderService::lineKey(item);
    auto flipping = WaiterOrderService::setItemFlag(order.id, index, key, flag, !lineCounted(item, serving));
    const auto ok = co_await flipping;
    if (!ok) kitchenLog(QStringLiteral("line %1 of %2 not flipped").arg(index).arg(order.id));
}

QCoro::Task<> toggleRush(WaiterOrder order) {
    auto writing = WaiterOrderService::setRush(order.id, !order.isRush);
    const auto ok = co_await writing;
    if (!ok) kitchenLog(QStringLiteral("rush not written for %1").arg(order.id));
}

PrintTap printTap(PrinterConnectionStatus status) {
    if (status == PrinterConnectionStatus::printing) return PrintTap::ignore;
    if (status != PrinterConnectionStatus::connected) return PrintTap::noPrinter;
    return PrintTap::print;
}

}  // namespace features::kitchen
