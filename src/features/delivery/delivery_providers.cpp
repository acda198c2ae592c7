#include "features/delivery/delivery_providers.h"
#include "core/state/business_scoped.h"

#include "features/dayclose/cash_session_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/order/waiter_order_service.h"

namespace features::delivery {

using waiter::WaiterOrderService;

const Orders &ordersOf(const state::AsyncValue<Orders> &value) {
    static const Orders none;
    if (value.hasError()) return none;
    const Orders *orders = value.latestOrNull();
    return orders ? *orders : none;
}

namespace {

// The business day as the order service tells it, worked out once per list rather than per order:
// from the last day close while it lies in the past, else the local calendar date of now.
std::function<bool(const DateTime &)> businessDayTest() {
    const DateTime now = DateTime::now();
    const std::optional<DateTime> &start = WaiterOrderService::businessDayStart;
    if (start && start->isBefore(now)) {
        const DateTime from = *start;
        return [from](const DateTime &at) { return at.isAfter(from); };
    }
    const DateTime from = now.toLocal().startOfDay();
    const DateTime to = from.addDays(1);
    return [from, to](const DateTime &at) { return !at.isBefore(from) && at.isBefore(to); };
}

}  // namespace

const state::StreamProvider<Orders> awaitingDeliveryAcceptanceProvider(
    "awaitingDeliveryAcceptance", [](state::Ref &) { return WaiterOrderService::streamAwaitingDeliveryAcceptance(); });
ZERBANO_BUSINESS_SCOPED(awaitingDeliveryAcceptanceProvider, state::ScopedSlot::awaitingDeliveryAcceptance);

const state::StreamProvider<Orders> recentDeliveriesProvider(
    "recentDeliveries", [](state::Ref &) { return WaiterOrderService::streamRecentDeliveries(); });
ZERBANO_BUSINESS_SCOPED(recentDeliveriesProvider, state::ScopedSlot::recentDeliveries);

const state::Provider<Orders> todaysDeliveryOrdersProvider("todaysDeliveryOrders", [](state::Ref &ref) {
    const Orders &all = ordersOf(ref.watch(recentDeliveriesProvider));
    ref.watch(dayclose::businessDayStartProvider);  // a day close starts a new day
    const auto inDay = businessDayTest();
    Orders today;
    for (const WaiterOrder &order : all)
        if (order.status != OrderStatus::cancelled && inDay(order.createdAt)) today.push_back(order);
    return today;
});

const state::Provider<std::vector<DeliveryBoyToday>> deliveryBoysTodayProvider(
    "deliveryBoysToday", [](state::Ref &ref) {
        const Orders &all = ordersOf(ref.watch(recentDeliveriesProvider));
        ref.watch(dayclose::businessDayStartProvider);
        return deliveryBoysToday(all, businessDayTest());
    });

const state::Provider<ReportDates> deliveryReportDatesProvider("deliveryReportDates", [](state::Ref &) {
    const DateTime today = DateTime::now().toLocal().startOfDay();
    return ReportDates{today, today};
});

const state::Provider<DeliveryReport> reportDeliveryProvider("reportDelivery", [](state::Ref &ref) {
    const Orders &all = ordersOf(ref.watch(recentDeliveriesProvider));
    const auto settings = ref.watch(settingsProvider);
    const ReportDates dates = ref.watch(deliveryReportDatesProvider);
    return deliveryReport(all, *settings, dates.from, dates.to);
});

const state::StateProvider<QSet<QString>> deliverySettleInFlightProvider("deliverySettleInFlight",
                                                                         [](state::Ref &) { return QSet<QString>(); });

}  // namespace features::delivery
