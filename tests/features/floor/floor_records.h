#pragma once

// Tables and zones for the floor's tests.

#include "models/staff.h"

#include <QString>

#include <cstdint>

namespace floor_testing {

// "Table <number>" with `seats` seats in the zone `zoneId`.
inline RestaurantTable table(int64_t number, const QString &zoneId, int64_t seats = 4) {
    RestaurantTable t;
    t.id = QStringLiteral("table-%1").arg(number);
    t.number = number;
    t.name = QStringLiteral("Table %1").arg(number);
    t.seatCount = seats;
    t.zoneId = zoneId;
    return t;
}

inline Zone zone(const QString &id, const QString &name) {
    Zone z;
    z.id = id;
    z.name = name;
    return z;
}

}  // namespace floor_testing
