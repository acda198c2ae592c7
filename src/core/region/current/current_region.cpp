#include "core/region/current/current_region.h"

#include "core/database/repositories/settings_repository.h"

namespace region {

const RegionConfig &of(const RestaurantSettings &settings) {
    return RegionConfig::fromCountry(settings.country);
}

const RegionConfig &current() {
    try {
        return of(*SettingsRepository().getSettings());
    } catch (...) {
        // The box is not open or the record unreadable: bills still need rules.
        return RegionConfig::india();
    }
}

}  // namespace region
