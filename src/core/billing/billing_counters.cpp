/*
 * Writes the stored counter number to the cloud, then reads it back as confirmation.
 */
#include "core/billing/billing_counters.h"

#include "core/billing/counter_series.h"
#include "core/database/repositories/settings_repository.h"

QCoro::Task<BillingCountersReading> republishBillingCounters() {
    const std::shared_ptr<RestaurantSettings> settings = SettingsRepository().getSettings();
    if (!CounterSeries::isEnabled(*settings)) co_return BillingCountersReading{};
    // Taken once, so the write and the read address the same document even if the active
    // restaurant changes between them.
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    auto publishing = FirebaseService::pushBillingCounters(settings->billingCounters, root);
    // The read starts only after the write has ended.
    co_await publishing;
    auto reading = FirebaseService::readBillingCounters(root);
    co_return co_await reading;
}
