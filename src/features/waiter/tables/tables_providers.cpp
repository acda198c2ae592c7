#include "features/waiter/tables/tables_providers.h"

#include "features/settings/floor_services.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/staff/current_staff_providers.h"

namespace features::waiter {

using features::settings::TableService;
using features::settings::ZoneService;

const state::StreamProvider<std::vector<RestaurantTable>> firestoreTablesProvider("firestoreTables", [](state::Ref &) {
    return TableService::streamAll();
});
const state::StreamProvider<std::vector<Zone>> firestoreZonesProvider("firestoreZones", [](state::Ref &) {
    return ZoneService::streamAll();
});

namespace {

const std::vector<RestaurantTable> &cloudTables(state::Ref &ref) {
    return servedList(ref.watch(firestoreTablesProvider));
}
const std::vector<Zone> &cloudZones(state::Ref &ref) {
    return servedList(ref.watch(firestoreZonesProvider));
}

}  // namespace

const state::Provider<std::vector<TableSummary>> tablesProvider("tables", [](state::Ref &ref) {
    const RestaurantSettings &settings = *ref.watch(settingsProvider);
    return tableSummaries(servedList(ref.watch(activeOrdersStreamProvider)), cloudTables(ref),
                          FloorSize{settings.numberOfTables, settings.seatsPerTable});
});

const state::Provider<std::vector<Zone>> zonesProvider("zones", [](state::Ref &ref) {
    const auto &zones = cloudZones(ref);
    const auto &tables = cloudTables(ref);
    return floorZones(zones, tables, ref.watch(settingsProvider)->numberOfTables);
});

const state::Provider<QHash<int64_t, Zone>> tableNumberToZoneProvider("tableNumberToZone", [](state::Ref &ref) {
    const auto &zones = cloudZones(ref);
    return tableNumberToZone(zones, cloudTables(ref));
});

const state::Provider<QHash<int64_t, QString>> tableNumberToZoneNameProvider("tableNumberToZoneName",
                                                                             [](state::Ref &ref) {
                                                                                 const auto &zones = cloudZones(ref);
                                                                                 return tableNumberToZoneName(
                                                                                     zones, cloudTables(ref));
                                                                             });

const state::Provider<std::optional<std::set<QString>>> waiterAccessibleZoneIdsProvider(
    "waiterAccessibleZoneIds", [](state::Ref &ref) { return accessibleZoneIds(ref.watch(currentWaiterProvider)); });

const state::Provider<std::vector<TableSummary>> filteredTablesProvider("filteredTables", [](state::Ref &ref) {
    const auto &tables = ref.watch(tablesProvider);
    const auto &zones = ref.watch(waiterAccessibleZoneIdsProvider);
    const auto &picked = ref.watch(currentZoneProvider);
    return filterTables(tables, zones, picked, ref.watch(tableFilterProvider));
});

const state::Provider<QMap<QString, int64_t>> tableCountsProvider("tableCounts", [](state::Ref &ref) {
    const auto &tables = ref.watch(tablesProvider);
    return tableCounts(tables, ref.watch(currentZoneProvider));
});

void invalidateTablesBusinessScope(state::ProviderContainer &container) {
    container.invalidate(firestoreZonesProvider);
    container.invalidate(firestoreTablesProvider);
    container.invalidate(liveCurrentWaiterDocProvider);
}

}  // namespace features::waiter
