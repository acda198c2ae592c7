/*
 * Gathers the counter names set in the stored menu, categories first and then items, skipping
 * entries without one.
 */
#include "features/settings/kitchen_counters.h"
#include "core/state/business_scoped.h"

#include "core/database/database_service.h"

namespace features::settings {

// The ref is unused, so the list depends on no other provider and a menu edit does not rebuild it
// by itself.
const state::Provider<QStringList> menuCountersProvider(
    "menuCounters",
    [](state::Ref &) {
        QStringList counters;
        for (const auto &category : DatabaseService::categoriesBox().values())
            if (category && category->counter) counters << *category->counter;
        for (const auto &item : DatabaseService::menuItemsBox().values())
            if (item && item->counter) counters << *item->counter;
        return counters;
    },
    state::Lifetime::autoDispose);
ZERBANO_BUSINESS_SCOPED(menuCountersProvider);

}  // namespace features::settings
