/*
 * Builds the counter's entries in one provider override: an empty set goes by reference through
 * the five fill functions and is then returned by value. They all receive the container that
 * resolves the provider.
 */
#include "app/wiring/app_wiring.h"
#include "app/wiring/counter_wiring.h"

namespace app_wiring {

state::Override counterEntriesOverride() {
    return features::cashier::counterEntriesProvider.overrideWith([](state::Ref &ref) {
        state::ProviderContainer &container = ref.container();
        features::cashier::CounterEntries entries;
        fillBillPanelEntries(entries, container);
        fillCounterSheetEntries(entries, container);
        fillCounterTableEntries(entries, container);
        fillKitchenLiveEntries(entries, container);
        fillDeliveryDeskEntries(entries, container);
        return entries;
    });
}

}  // namespace app_wiring
