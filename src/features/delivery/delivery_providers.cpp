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

const state::StreamProvider<Orders> awaitingDeliveryAcceptanceProvider(
    "awaitingDeliveryAcceptance", [](state::Ref &) { return WaiterOrderService::streamAwaitingDeliveryAcceptance(); });
ZERBANO_BUSINESS_SCOPED(awaitingDeliveryAcceptanceProvider, state::ScopedSlot::awaitingDeliveryAcceptance);

const state::StreamProvider<Orders> recentDeliveriesProvider(
    "recentDeliveries", [](state::Ref &) { return WaiterOrderService::streamRecentDeliveries(); });
ZERBANO_BUSINESS_SCOPED(recentDeliveriesProvider, state::ScopedSlot::recentDeliveries);

const state::Provider<Orders> todaysDeliveryOrdersProvider("todaysDeliveryOrders", [](state::Ref &ref) {
    const Orders &all = ordersOf(ref.watch(recentDeliveriesProvider));
    ref.watch(dayclose::businessDayStartProvider);  // a day close starts a new day
    Orders today;
    for (const WaiterOrder &order : all)
        if (order.status != OrderStatus::cancelled && WaiterOrderService::inBusinessDay(order.createdAt))
            today.push_back(order);
    return today;
});

const state::Provider<std::vector<DeliveryBoyToday>> deliveryBoysTodayProvider(
    "deliveryBoysToday", [](state::Ref &ref) {
        const Orders &all = ordersOf(ref.watch(recentDeliveriesProvider));
        ref.watch(dayclose::businessDayStartProvider);
        return deliveryBoysToday(all, [](const DateTime &at) { return WaiterOrderService::inBusinessDay(at); });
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
