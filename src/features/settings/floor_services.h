#pragma once

// The floor plan's live lists: the tables and zones of the active business. Their writes are
// the settings screens' to add.

#include "core/state/stream.h"
#include "models/staff.h"

#include <vector>

namespace features::settings {

class TableService {
public:
    TableService() = delete;
    // Every table, inactive ones too, by "number"; one empty list without a restaurant root.
    // A listener error or an unreadable document reaches the subscriber as an error.
    static state::Stream<std::vector<RestaurantTable>> streamAll();
};

class ZoneService {
public:
    ZoneService() = delete;
    // Every zone by "sortOrder"; one empty list without a restaurant root.
    static state::Stream<std::vector<Zone>> streamAll();
};

}  // namespace features::settings
