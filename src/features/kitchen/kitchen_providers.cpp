#include "features/kitchen/kitchen_providers.h"

#include "core/firebase/firebase_service.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/order/waiter_order_service.h"
#include "features/waiter/tables/tables_providers.h"

namespace features::kitchen {

using state::AsyncValue;

const state::StateProvider<KitchenSources> kitchenSourcesProvider("kitchenSources", [](state::Ref &) {
    return KitchenSources{&waiter::WaiterOrderService::streamActive, &waiter::WaiterOrderService::streamRecentVoids,
                          &FirebaseService::kitchenDisplayEnabledStream};
});

const state::StreamProvider<Orders> activeOrdersStreamProvider("activeOrdersStream", [](state::Ref &ref) {
    return ref.watch(kitchenSourcesProvider).active();
});

const state::Provider<std::optional<QString>> activeOrdersErrorProvider("activeOrdersError",
                                                                        [](state::Ref &ref) -> std::optional<QString> {
                                                                            const AsyncValue<Orders> &list =
                                                                                ref.watch(activeOrdersStreamProvider);
                                                                            if (!list.hasError()) return std::nullopt;
                                                                            return list.errorText();
                                                                        });

Orders ordersInScope(const Orders &orders, KitchenScope scope) {
    if (scope == KitchenScope::all) return orders;
    Orders kept;
    for (const WaiterOrder &o : orders)
        if ((scope == KitchenScope::parcel) == o.isParcel()) kept.push_back(o);
    return kept;
}

const state::Provider<AsyncValue<Orders>> kitchenFilteredOrdersProvider(
    "kitchenFilteredOrders", [](state::Ref &ref) -> AsyncValue<Orders> {
        const AsyncValue<Orders> &list = ref.watch(activeOrdersStreamProvider);
        const std::optional<StaffMember> &member = ref.watch(currentKitchenStaffProvider);
        if (list.hasError()) return AsyncValue<Orders>::error(list.errorText());
        // A resubscription keeps the last list until the new one arrives.
        if (const Orders *data = list.latestOrNull())
            return AsyncValue<Orders>::data(ordersInScope(*data, member ? member->kitchenScope : KitchenScope::all));
        return AsyncValue<Orders>::loading();
    });

const state::StreamProvider<Orders> kitchenRecentVoidsStreamProvider("kitchenRecentVoidsStream", [](state::Ref &ref) {
    return ref.watch(kitchenSourcesProvider).recentVoids();
});

const state::StreamProvider<KitchenGate> kitchenDisplayStateStreamProvider(
    "kitchenDisplayStateStream", [](state::Ref &ref) { return ref.watch(kitchenSourcesProvider).displayState(); });

const state::Provider<KitchenGate> kitchenDisplayGateProvider("kitchenDisplayGate", [](state::Ref &ref) {
    const std::shared_ptr<RestaurantSettings> &settings = ref.watch(settingsProvider);
    const AsyncValue<KitchenGate> &cloud = ref.watch(kitchenDisplayStateStreamProvider);
    KitchenGate gate{true, std::nullopt};
    if (settings) gate = {settings->kitchenDisplayEnabled, settings->kitchenDisplayEnabledAt};
    if (const KitchenGate *live = cloud.valueOrNull()) {
        gate.on = live->on;
        if (live->since) gate.since = live->since;
    }
    return gate;
});

const state::Provider<ZoneNames> tableNumberToZoneNameProvider("kitchenTableZoneNames", [](state::Ref &ref) {
    ZoneNames names;
    const auto &floor = ref.watch(features::waiter::tableNumberToZoneNameProvider);
    for (auto it = floor.cbegin(); it != floor.cend(); ++it) names.insert(it.key(), it.value());
    return names;
});

const state::Provider<KitchenHooks> kitchenHooksProvider("kitchenHooks", [](state::Ref &) { return KitchenHooks(); });

}  // namespace features::kitchen
