#pragma once

#include "models/staff.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

// The roster of one business kept in the box "staff_roster" (member id -> the member's map),
// so that a device without network still knows its staff. Failures are silent: the cache is
// a convenience, the cloud holds the roster.
class StaffCacheService {
public:
    StaffCacheService() = delete;

    // The cached members in the box's key order; empty on any failure.
    static std::vector<StaffMember> cachedRoster();
    // Replaces the cache with `staff`. An empty list keeps the last roster; a business switch
    // during the write (the active business is no longer `businessId`) leaves the cache empty.
    static QCoro::Task<void> writeThrough(std::vector<StaffMember> staff, std::optional<QString> businessId);
};
