#pragma once

// The floor plan: the tables and zones of the active business, the one door to their cloud
// collections in the client each service is given. The scope is worked out on every call, so a
// sign-in or business switch counts at the next one. A write answers its failure with the
// message for the user; it never throws.

#include "cloud/client/firestore.h"
#include "core/firebase/cloud_client_provider.h"
#include "core/state/providers.h"
#include "core/state/stream.h"
#include "core/utils/result.h"
#include "models/staff.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace features::settings {

class TableService {
public:
    explicit TableService(cloud::Firestore db) : db_(std::move(db)) {}

    // Every table, inactive ones too, by "number"; one empty list without a restaurant root.
    // A listener error or an unreadable document reaches the subscriber as an error.
    state::Stream<std::vector<RestaurantTable>> live() const;
    // One read in the cloud's own order; empty (logged) when it fails.
    QCoro::Task<std::vector<RestaurantTable>> fetchAll() const;
    // The whole document is replaced: keys the table lacks disappear.
    QCoro::Task<utils::Result<>> save(RestaurantTable table) const;
    QCoro::Task<utils::Result<>> remove(QString tableId) const;

private:
    cloud::Firestore db_;
};

class ZoneService {
public:
    explicit ZoneService(cloud::Firestore db) : db_(std::move(db)) {}

    // Every zone by "sortOrder"; one empty list without a restaurant root.
    state::Stream<std::vector<Zone>> live() const;
    QCoro::Task<utils::Result<>> save(Zone zone) const;
    QCoro::Task<utils::Result<>> remove(QString zoneId) const;

private:
    cloud::Firestore db_;
};

// The floor services over the device's cloud.
inline const auto tableServiceProvider = state::Provider<TableService>(
    "tableService", [](state::Ref &ref) { return TableService(ref.watch(cloudClientProvider)); });
inline const auto zoneServiceProvider = state::Provider<ZoneService>(
    "zoneService", [](state::Ref &ref) { return ZoneService(ref.watch(cloudClientProvider)); });

// The user's words for a failed table or zone write.
QString floorWriteError(const QString &errorText);

}  // namespace features::settings
