#pragma once

#include "models/restaurant_settings.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace features::settings {

// What the Bill Prefix field keeps of typed or pasted text: the letters A-Z and a-z, at most 5.
QString filterBillPrefix(const QString &text);
// The last bill number of this device's active series under the stored prefix ("ABCW0041").
QString lastBillNumber(const RestaurantSettings &settings);

enum class CounterCardKind { none, owner, device };
// The owner always sees the counters card; a cashier or manager only while counters are on.
CounterCardKind counterCardFor(const std::optional<QString> &role, int64_t billingCounters);

}  // namespace features::settings
