#pragma once

// The floor's providers: the cloud tables and zones, the summaries and lookups derived from
// them and the active orders, and the tables tab's filter, picked zone and counts.

#include "core/state/providers.h"
#include "features/waiter/tables/floor_model.h"

#include <QHash>
#include <QMap>

#include <optional>
#include <set>
#include <vector>

namespace features::waiter {

extern const state::StreamProvider<std::vector<RestaurantTable>> firestoreTablesProvider;
extern const state::StreamProvider<std::vector<Zone>> firestoreZonesProvider;

extern const state::Provider<std::vector<TableSummary>> tablesProvider;
extern const state::Provider<std::vector<Zone>> zonesProvider;
extern const state::Provider<QHash<int64_t, Zone>> tableNumberToZoneProvider;
extern const state::Provider<QHash<int64_t, QString>> tableNumberToZoneNameProvider;

inline const auto tableFilterProvider =
    state::StateProvider<TableFilter>("tableFilter", [](state::Ref &) { return TableFilter::all; });
inline const auto currentZoneProvider =
    state::StateProvider<std::optional<Zone>>("currentZone", [](state::Ref &) { return std::optional<Zone>(); });

extern const state::Provider<std::optional<std::set<QString>>> waiterAccessibleZoneIdsProvider;
extern const state::Provider<std::vector<TableSummary>> filteredTablesProvider;
extern const state::Provider<QMap<QString, int64_t>> tableCountsProvider;

// After a sign-in, business switch or restore: the zones, the tables and the waiter's staff
// document subscribe again under the current root.
void invalidateTablesBusinessScope(state::ProviderContainer &container);

}  // namespace features::waiter
