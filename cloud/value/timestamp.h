#pragma once

#include "core/utils/date_time.h"

#include <QMetaType>

#include <compare>
#include <cstdint>

namespace cloud {

// A point in time as the cloud stores it: seconds and nanoseconds since the Unix epoch.
struct Timestamp {
    int64_t seconds = 0;
    int32_t nanoseconds = 0;  // 0 .. 999,999,999

    static Timestamp fromMicros(int64_t micros);
    static Timestamp fromMillis(int64_t millis) { return fromMicros(millis * 1000); }
    static Timestamp fromDateTime(const DateTime &d) { return fromMicros(d.microsecondsSinceEpoch()); }
    static Timestamp now();

    int64_t toMicros() const { return seconds * 1000000 + nanoseconds / 1000; }
    int64_t toMillis() const;
    // A local date-time (microsecond precision; nanoseconds below that are dropped).
    DateTime toDateTime() const { return DateTime::fromMicrosecondsSinceEpoch(toMicros(), false); }

    auto operator<=>(const Timestamp &) const = default;
    bool operator==(const Timestamp &) const = default;
};

}  // namespace cloud

Q_DECLARE_METATYPE(cloud::Timestamp)
