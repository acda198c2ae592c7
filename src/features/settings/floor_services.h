#pragma once

// The floor plan: the tables and zones of the active business, the one door to their cloud
// collections. The scope is worked out on every call, so a sign-in or business switch counts at
// the next one. A write answers its failure with the message for the user; it never throws.

#include "core/state/stream.h"
#include "core/utils/result.h"
#include "models/staff.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace features::settings {

class TableService {
public:
    TableService() = delete;
    // Every table, inactive ones too, by "number"; one empty list without a restaurant root.
    // A listener error or an unreadable document reaches the subscriber as an error.
    static state::Stream<std::vector<RestaurantTable>> streamAll();
    // One read in the cloud's own order; empty (logged) when it fails.
    static QCoro::Task<std::vector<RestaurantTable>> fetchAll();
    // The whole document is replaced: keys the table lacks disappear.
    static QCoro::Task<utils::Result<>> save(RestaurantTable table);
    static QCoro::Task<utils::Result<>> remove(QString tableId);
};

class ZoneService {
public:
    ZoneService() = delete;
    // Every zone by "sortOrder"; one empty list without a restaurant root.
    static state::Stream<std::vector<Zone>> streamAll();
    static QCoro::Task<utils::Result<>> save(Zone zone);
    static QCoro::Task<utils::Result<>> remove(QString zoneId);
};

// The user's words for a failed table or zone write.
QString floorWriteError(const QString &errorText);

}  // namespace features::settings
