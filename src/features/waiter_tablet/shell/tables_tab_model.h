#pragma once

#include "models/staff.h"

#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace features::waiter_tablet {

// "YOUR ZONE  Terrace" / "YOUR ZONES  Patio · z9": the waiter's zones by name (the id when
// no zone has it), sorted; none when the waiter may see every zone.
std::optional<QString> zoneBannerText(const std::optional<std::set<QString>> &zoneIds, const std::vector<Zone> &zones);

}  // namespace features::waiter_tablet
