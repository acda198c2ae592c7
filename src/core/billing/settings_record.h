#pragma once

#include "core/database/database_service.h"
#include "models/restaurant_settings.h"

#include <QCoroTask>

#include <memory>

namespace billing::detail {

// Puts the record into the box "settings" under its one key, without a cloud push: the series
// numbers reach the cloud through their own fields.
inline QCoro::Task<> storeSettingsRecord(std::shared_ptr<RestaurantSettings> settings) {
    auto storing = DatabaseService::settingsBox().put(box::Key(DatabaseService::kSettingsKey), std::move(settings));
    co_await storing;
}

}  // namespace billing::detail
