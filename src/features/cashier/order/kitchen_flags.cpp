/*
 * Turns two streamed Firebase values and the live order list into providers the counter can watch.
 * The printer id combines its stream with the settings, the stream taking precedence. The unbilled
 * orders come from a plain function that gets the active orders and the ids known to local bills,
 * so its rules need neither provider nor database.
 */
#include "features/cashier/order/kitchen_flags.h"
#include "core/state/business_scoped.h"

#include "core/database/repositories/bill_repository.h"
#include "core/firebase/firebase_service.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/live/live_order_providers.h"

#include <algorithm>

namespace features::cashier {

namespace {

bool hasText(const std::optional<QString> &text) {
    return text && !text->isEmpty();
}

}  // namespace

const state::StreamProvider<std::optional<QString>> activeMealPeriodStreamProvider(
    QStringLiteral("activeMealPeriodStream"), [](state::Ref &) { return FirebaseService::activeMealPeriodStream(); });
ZERBANO_BUSINESS_SCOPED(activeMealPeriodStreamProvider, state::ScopedSlot::cashierBusinessScope);

const state::StreamProvider<QString> kotPrinterDeviceIdStreamProvider(
    QStringLiteral("kotPrinterDeviceIdStream"),
    [](state::Ref &) { return FirebaseService::kotPrinterDeviceIdStream(); });
ZERBANO_BUSINESS_SCOPED(kotPrinterDeviceIdStreamProvider, state::ScopedSlot::cashierBusinessScope);

const state::Provider<QString> kotPrinterDeviceIdProvider(QStringLiteral("kotPrinterDeviceId"), [](state::Ref &ref) {
    const state::AsyncValue<QString> &streamed = ref.watch(kotPrinterDeviceIdStreamProvider);
    // Watched ahead of the early return, so the provider depends on the settings even while the
    // stream supplies the id.
    const std::shared_ptr<RestaurantSettings> &settings = ref.watch(settingsProvider);
    if (const QString *id = streamed.valueOrNull()) return *id;
    return settings ? settings->kotPrinterDeviceId : QString();
});

std::vector<WaiterOrder> unbilledKotOrders(const std::vector<WaiterOrder> &active, const QSet<QString> &billedIds) {
    const auto unbilled = [&](const WaiterOrder &order) {
        return order.status != OrderStatus::outForDelivery && order.status != OrderStatus::billed &&
               !hasText(order.billNumber) && !billedIds.contains(order.id);
    };
    std::vector<WaiterOrder> taken;
    QSet<QString> takenFirstRounds;
    for (const WaiterOrder &order : active) {
        if (hasText(order.parentOrderId) || !unbilled(order)) continue;
        taken.push_back(order);
        takenFirstRounds.insert(order.id);
    }
    // A second pass is needed because a later round may stand before its first round in the list.
    // If round B belongs to A and both are unbilled, only A is taken; if A is billed or no longer
    // active, B is taken in its own right.
    for (const WaiterOrder &order : active) {
        if (!hasText(order.parentOrderId) || !unbilled(order)) continue;
        if (!takenFirstRounds.contains(*order.parentOrderId)) taken.push_back(order);
    }
    // The sort is stable, so at equal times first rounds stay ahead of later ones.
    std::stable_sort(taken.begin(), taken.end(),
                     [](const WaiterOrder &a, const WaiterOrder &b) { return a.createdAt.isBefore(b.createdAt); });
    return taken;
}

const state::Provider<std::vector<WaiterOrder>> unbilledKotOrdersProvider(
    QStringLiteral("unbilledKotOrders"), [](state::Ref &ref) {
        const std::vector<WaiterOrder> *orders = ref.watch(features::waiter::activeOrdersStreamProvider).valueOrNull();
        // While the stream has no value the answer is an empty list, which looks the same as
        // having no unbilled orders.
        if (!orders) return std::vector<WaiterOrder>();
        return unbilledKotOrders(*orders, BillRepository().kitchenOrderIdsWithAnyBill(*orders));
    });

}  // namespace features::cashier
