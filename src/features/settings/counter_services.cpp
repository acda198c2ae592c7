#include "features/settings/counter_services.h"

#include "core/billing/billing_counters.h"
#include "core/billing/counter_seed.h"
#include "core/billing/counter_series.h"
#include "core/device/device_info_service.h"
#include "features/settings/open_counters.h"
#include "features/settings/settings_notifier.h"

namespace features::settings {

const state::Provider<DeviceCounter> deviceCounterProvider("deviceCounter", [](state::Ref &ref) {
    const bool enabled = ref.watch(settingsProvider)->billingCounters > 1;
    const QString cached = CounterIdentity::cachedCounterId();
    return DeviceCounter{!cached.isEmpty(), CounterSeries::forCounter(cached, enabled).counterId};
});

CounterServices defaultCounterServices(state::Ref &ref) {
    CounterServices s;
    s.loadClaims = [] { return CounterIdentity::loadClaimsResult(); };
    s.dropAssignmentIfClaimMoved = [](std::vector<CounterClaim> claims) {
        return CounterIdentity::dropAssignmentIfClaimMoved(std::move(claims));
    };
    s.readCloudCount = [] { return FirebaseService::readBillingCounters(); };
    s.republish = [] { return republishBillingCounters(); };
    s.assign = [](QString id, bool takeOver) { return CounterIdentity::assign(std::move(id), takeOver); };
    s.seed = [](QString id) { return seedCounterFromCloud(std::move(id)); };
    s.deviceId = [] { return DeviceInfoService::deviceId(); };
    // Until the cash sessions answer, no shift counts as one of an older till.
    s.legacyFleet = []() -> QCoro::Task<LegacyFleet> { co_return LegacyFleet{}; };
    const OpenCountersQuery openCounters = ref.read(openCountersQueryProvider);
    state::ProviderContainer *container = &ref.container();
    s.openShiftBeingLeft = [openCounters, container](QString id) -> QCoro::Task<QString> {
        const bool enabled = container->read(settingsProvider)->billingCounters > 1;
        const QString current = CounterIdentity::cachedCounterId();
        if (!enabled || current.isEmpty() || current == id) co_return QString();
        auto asking = openCounters();
        const std::optional<QStringList> open = co_await std::move(asking);
        co_return open && open->contains(current) ? current : QString();
    };
    s.invalidateCounterIdentity = [](state::ProviderContainer &c) { c.invalidate(deviceCounterProvider); };
    return s;
}

const state::Provider<CounterServices> counterServicesProvider("counterServices", defaultCounterServices);

}  // namespace features::settings
