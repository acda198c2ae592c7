/*
 * Supplies the kitchen display with its on/off gate, table zone names and hooks through providers.
 * The gate joins the settings with a cloud stream, and the zone names are copied from the waiter
 * area's floor map. Watching those sources makes both derived values follow their changes.
 */
#include "features/kitchen/kitchen_providers.h"
#include "core/state/business_scoped.h"

#include "core/firebase/firebase_service.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/tables/tables_providers.h"

namespace features::kitchen {

using state::AsyncValue;

const state::StreamProvider<KitchenGate> kitchenDisplayStateStreamProvider(
    "kitchenDisplayStateStream", [](state::Ref &) { return FirebaseService::kitchenDisplayEnabledStream(); });
ZERBANO_BUSINESS_SCOPED(kitchenDisplayStateStreamProvider, state::ScopedSlot::cashierBusinessScope);

const state::Provider<KitchenGate> kitchenDisplayGateProvider("kitchenDisplayGate", [](state::Ref &ref) {
    const std::shared_ptr<RestaurantSettings> &settings = ref.watch(settingsProvider);
    const AsyncValue<KitchenGate> &cloud = ref.watch(kitchenDisplayStateStreamProvider);
    // With neither settings nor a cloud value, the gate stays on with no start time.
    KitchenGate gate{true, std::nullopt};
    if (settings) gate = {settings->kitchenDisplayEnabled, settings->kitchenDisplayEnabledAt};
    if (const KitchenGate *live = cloud.valueOrNull()) {
        gate.on = live->on;
        // A cloud value without a time keeps the settings' one: settings off since 10:00 and cloud
        // on without a time give on, since 10:00.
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
