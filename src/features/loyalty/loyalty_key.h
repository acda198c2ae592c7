#pragma once

#include "core/region/region_config.h"

#include <QString>

#include <optional>

namespace features::loyalty {

// The loyalty key of a phone: its digits without leading zeros, with the region's dial code in
// front of a national mobile number; empty (no key) when fewer than 11 digits remain.
QString loyaltyKeyOf(const std::optional<QString> &phone, const RegionConfig &region);

}  // namespace features::loyalty
