#pragma once

#include "core/region/region_config.h"

struct RestaurantSettings;

namespace region {

// The rules of the settings' country.
const RegionConfig &of(const RestaurantSettings &settings);
// The rules of the country of the stored settings record; India when it cannot be read.
const RegionConfig &current();

}  // namespace region
