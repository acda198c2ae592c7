#pragma once

#include "core/region/current/current_region.h"
#include "core/state/providers.h"
#include "features/settings/settings_notifier.h"

// The rules of the restaurant's region, from the settings notifier's record: a change of country,
// a reload or a switch of business reaches every screen that watches it. One of the two static
// rule sets, so the pointer never dangles and an unchanged region tells nobody.
inline const auto regionProvider = state::Provider<const RegionConfig *>("region", [](state::Ref &ref) {
    const std::shared_ptr<RestaurantSettings> &settings = ref.watch(settingsProvider);
    return settings ? &region::of(*settings) : &RegionConfig::india();
});
