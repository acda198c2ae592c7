/*
 * Connects the cloud lists, the active orders and the settings to the floor model's plain
 * functions. Two stream providers listen to tables and zones and subscribe again when the floor's
 * scope changes. The summaries, zones and lookups are derived from them, and the filtered list and
 * the counts are derived from the summaries. Each step watches its inputs, so a change at the
 * source travels down without any provider calling another to update it.
 */
#include "features/waiter/tables/tables_providers.h"
#include "core/state/business_scoped.h"

#include "core/router/route_session.h"
#include "core/state/retrying_stream.h"

#include "features/settings/floor_services.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/auth/current_staff_providers.h"

namespace features::waiter {

using features::settings::TableService;
using features::settings::ZoneService;
using features::auth::currentWaiterProvider;
using features::auth::liveCurrentWaiterDocProvider;

namespace {

// Whose floor the lists follow: a sign-in, sign-out or business switch subscribes them again
// (subscribed before the sign-in, they would hold the empty list of no restaurant for good).
const state::Provider<QString> floorScopeProvider("floorScope", [](state::Ref &ref) {
    // Only the user id and the business id go into the text, so other changes in the session leave
    // it as it was. User u1 in business b7 gives u1/b7, and a signed-out device gives an empty
    // string.
    const std::optional<AuthSession> &session = ref.watch(routeSessionProvider);
    return session ? session->uid + QLatin1Char('/') + session->activeBusinessId : QString();
});

}  // namespace

// A listener that failed (a device restarted before its sign-in was refreshed) listens again
// rather than leaving the floor empty until the next business switch.
const state::StreamProvider<std::vector<RestaurantTable>> firestoreTablesProvider("firestoreTables", [](state::Ref &ref) {
    // The value is not used; watching it is what ties this subscription to the signed-in user and
    // business.
    ref.watch(floorScopeProvider);
    // The service is fetched while the provider builds and kept in the lambda, so a later retry
    // can call live() again without needing ref.
    return state::retryingStream<std::vector<RestaurantTable>>(
        QStringLiteral("Tables"), [tables = ref.watch(features::settings::tableServiceProvider)] { return tables.live(); });
});
ZERBANO_BUSINESS_SCOPED(firestoreTablesProvider, state::ScopedSlot::tablesBusinessScope);
const state::StreamProvider<std::vector<Zone>> firestoreZonesProvider("firestoreZones", [](state::Ref &ref) {
    ref.watch(floorScopeProvider);
    return state::retryingStream<std::vector<Zone>>(QStringLiteral("Zones"),
                                                    [zones = ref.watch(features::settings::zoneServiceProvider)] { return zones.live(); });
});
ZERBANO_BUSINESS_SCOPED(firestoreZonesProvider, state::ScopedSlot::tablesBusinessScope);

namespace {

// Reading through the caller's ref makes that caller depend on the stream, so each derived
// provider is recomputed when the list changes.
const std::vector<RestaurantTable> &cloudTables(state::Ref &ref) {
    return servedList(ref.watch(firestoreTablesProvider));
}
const std::vector<Zone> &cloudZones(state::Ref &ref) {
    return servedList(ref.watch(firestoreZonesProvider));
}

}  // namespace

const state::Provider<std::vector<TableSummary>> tablesProvider("tables", [](state::Ref &ref) {
    // The table count and seats per table serve the fallback floor, used when there are no cloud
    // tables.
    const RestaurantSettings &settings = *ref.watch(settingsProvider);
    // While the live list fails the floor keeps its last known state (shown as not live): an
    // empty list taken as the truth would offer occupied tables for new guests.
    return tableSummaries(lastKnownList(ref.watch(activeOrdersStreamProvider)), cloudTables(ref),
                          FloorSize{settings.numberOfTables, settings.seatsPerTable});
});

const state::Provider<std::vector<Zone>> zonesProvider("zones", [](state::Ref &ref) {
    const auto &zones = cloudZones(ref);
    const auto &tables = cloudTables(ref);
    // The table count from the settings matters only for the fallback zone.
    return floorZones(zones, tables, ref.watch(settingsProvider)->numberOfTables);
});

// Takes no settings, unlike zonesProvider: without cloud zones the lookup is empty, even though
// zonesProvider then still offers the fallback zone.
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

// Starts from the finished summaries, so picking another zone or filter only selects among them
// and does not work through the orders again.
const state::Provider<std::vector<TableSummary>> filteredTablesProvider("filteredTables", [](state::Ref &ref) {
    const auto &tables = ref.watch(tablesProvider);
    const auto &zones = ref.watch(waiterAccessibleZoneIdsProvider);
    const auto &picked = ref.watch(currentZoneProvider);
    return filterTables(tables, zones, picked, ref.watch(tableFilterProvider));
});

// Counts from tablesProvider and not from the filtered list; otherwise choosing the occupied
// filter would bring the free count down to 0.
const state::Provider<QMap<QString, int64_t>> tableCountsProvider("tableCounts", [](state::Ref &ref) {
    const auto &tables = ref.watch(tablesProvider);
    return tableCounts(tables, ref.watch(currentZoneProvider));
});

// Resetting the sources is enough for the floor: summaries, zones, lookups and counts watch them
// and follow. The waiter's document is reset in the same call, so it is not carried over while the
// floor is read afresh.
void invalidateTablesBusinessScope(state::ProviderContainer &container) {
    container.invalidate(firestoreZonesProvider);
    container.invalidate(firestoreTablesProvider);
    container.invalidate(liveCurrentWaiterDocProvider);
}

}  // namespace features::waiter
