/*
 * Connects the counter cards to the device's counter identity, the cloud count and the open
 * shifts, as a set of replaceable functions. deviceCounterProvider follows the settings but reads
 * the cached counter id without watching it, so code that changes the assignment has to call
 * invalidateCounterIdentity afterwards. counterServicesProvider builds the default set, and builds
 * it again when the cloud client changes.
 */
#include "features/settings/counter_services.h"

#include "core/billing/billing_counters.h"
#include "core/billing/counter_seed.h"
#include "core/billing/counter_series.h"
#include "core/billing/series_labels.h"
#include "core/device/device_info_service.h"
#include "core/firebase/cloud_client_provider.h"
#include "features/settings/open_counters.h"
#include "features/settings/settings_notifier.h"

namespace features::settings {

namespace {

QCoro::Task<AssignmentCheck> checkAssignment(std::vector<CounterClaim> claims) {
    auto checking = CounterIdentity::dropAssignmentIfClaimMoved(std::move(claims));
    const bool dropped = co_await std::move(checking);
    co_return dropped ? AssignmentCheck::dropped : AssignmentCheck::stands;
}

}  // namespace

QCoro::Task<utils::Result<>> assignDeviceCounter(cloud::Firestore db, QString counterId, bool takeOver) {
    auto assigning = CounterIdentity::assign(std::move(db), counterId, takeOver);
    if (co_await std::move(assigning)) co_return utils::Result<>();
    // counterId was not moved above, because both failure texts still need it.
    co_return utils::Failure{QStringLiteral("Could not set this device to %1").arg(counterLabel(counterId)),
                             QStringLiteral("counter %1 held elsewhere or not stored").arg(counterId)};
}

const state::Provider<DeviceCounter> deviceCounterProvider("deviceCounter", [](state::Ref &ref) {
    const bool enabled = ref.watch(settingsProvider)->billingCounters > 1;
    const QString cached = CounterIdentity::cachedCounterId();
    // A device with a cached id counts as assigned even when a single counter is configured;
    // `enabled` only goes into the choice of the id.
    return DeviceCounter{!cached.isEmpty(), CounterSeries::forCounter(cached, enabled).counterId};
});

CounterServices defaultCounterServices(state::Ref &ref) {
    CounterServices s;
    const cloud::Firestore db = ref.watch(cloudClientProvider);
    s.loadClaims = [db] { return CounterIdentity::loadClaimsResult(db); };
    s.dropAssignmentIfClaimMoved = &checkAssignment;
    s.readCloudCount = [] { return FirebaseService::readBillingCounters(); };
    s.republish = [] { return republishBillingCounters(); };
    s.assign = [db](QString counterId, bool takeOver) {
        return assignDeviceCounter(db, std::move(counterId), takeOver);
    };
    s.seed = [](QString id) { return seedCounterFromCloud(std::move(id)); };
    s.deviceId = [] { return DeviceInfoService::deviceId(); };
    // Until the cash sessions answer, no shift counts as one of an older till.
    s.legacyFleet = []() -> QCoro::Task<LegacyFleet> { co_return LegacyFleet{}; };
    const OpenCountersQuery openCounters = ref.read(openCountersQueryProvider);
    // Kept as a plain pointer, so the container must outlive the services. The settings are read
    // through it at each call, so a count changed later is seen.
    state::ProviderContainer *container = &ref.container();
    s.openShiftBeingLeft = [openCounters, container](QString id) -> QCoro::Task<QString> {
        const bool enabled = container->read(settingsProvider)->billingCounters > 1;
        const QString current = CounterIdentity::cachedCounterId();
        if (!enabled || current.isEmpty() || current == id) co_return QString();
        auto asking = openCounters();
        const std::optional<QStringList> open = co_await std::move(asking);
        // Moving from "1" to "2" with "1" and "3" open answers "1"; with only "3" open, or no
        // answer from the query, it is "". The captures are used only before the co_await; from
        // here on the coroutine needs just its own locals.
        co_return open && open->contains(current) ? current : QString();
    };
    s.invalidateCounterIdentity = [](state::ProviderContainer &c) { c.invalidate(deviceCounterProvider); };
    return s;
}

const state::Provider<CounterServices> counterServicesProvider("counterServices", defaultCounterServices);

}  // namespace features::settings
