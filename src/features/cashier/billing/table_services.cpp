/*
 * Fills a struct of functions so that callers reach bills and kitchen orders without touching the
 * repository or the order service. The three lookups read local bills and reduce them to number
 * and total; the other two pass their task on to the order service.
 */
#include "features/cashier/billing/table_services.h"

#include "core/database/repositories/bill_repository.h"
#include "features/waiter/waiter_providers.h"

namespace features::cashier {

namespace {

std::optional<LocalBill> localBill(const BillRepository::BillPtr &bill) {
    // No matching bill becomes an empty optional, so callers never handle the repository's
    // pointer.
    if (!bill) return std::nullopt;
    return LocalBill{bill->billNumber, bill->total};
}

}  // namespace

using features::waiter::WaiterOrderService;

const state::Provider<TableServices> tableServicesProvider(QStringLiteral("tableServices"), [](state::Ref &ref) {
    const WaiterOrderService orderService = ref.watch(features::waiter::waiterOrderServiceProvider);
    TableServices services;
    services.billedPartnerOrder = [](QString channel, QString reference, DateTime now) {
        return localBill(BillRepository().findByAggregatorRef(channel, reference, now));
    };
    services.billOfKitchenOrder = [](QString orderId) {
        return localBill(BillRepository().getByKitchenOrderId(orderId));
    };
    services.billByNumber = [](QString number) { return localBill(BillRepository().getByBillNumber(number)); };
    // The service is captured by value, so the stored function stays usable after this builder
    // returns.
    services.releaseParcel = [orderService](QString orderId, QString billNumber, double total) {
        return orderService.markParcelPaid(std::move(orderId), std::move(billNumber), total, OrderStatus::placed);
    };
    // Seat comes before table, and both are int64_t, so swapped arguments would still compile.
    services.moveOrders = [orderService](std::vector<WaiterOrder> orders, int64_t seat, int64_t table) {
        return orderService.moveOrders(std::move(orders), seat, table);
    };
    return services;
});

}  // namespace features::cashier
