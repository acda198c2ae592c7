/*
 * Builds the cash-session state from the device's identity and the settings. Once counter and
 * device id are loaded, the cached counter id and the number of billing counters make the active
 * counter, and that decides which open shift is streamed and whose closing float is read. The
 * providers watch the session service or cloud client instead of keeping one, so a replaced client
 * rebuilds them. The business-day start passes through the order service on its way to its
 * listeners. A counter change arrives through the identity's listener or through
 * invalidateCounterIdentity.
 */
#include "features/dayclose/cash_session_providers.h"
#include "core/state/business_scoped.h"

#include "core/billing/counter_series.h"
#include "core/device/counter_identity.h"
#include "core/device/device_info_service.h"
#include "core/firebase/firebase_service.h"
#include "features/dayclose/cash_session_service.h"
#include "features/settings/counter_services.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/waiter_providers.h"

#include <memory>

namespace features::dayclose {

const state::FutureProvider<bool> counterIdentityReadyProvider("counterIdentityReady",
                                                               [](state::Ref &) -> QCoro::Task<bool> {
                                                                   auto counter = CounterIdentity::warmUp();
                                                                   co_await counter;
                                                                   auto device = DeviceInfoService::warmUp();
                                                                   co_await device;
                                                                   co_return true;
                                                               });

// Starts as false on each build, so invalidating it after a counter change is what withdraws an
// earlier skip.
const state::StateProvider<bool> counterPickSkippedProvider("counterPickSkipped", [](state::Ref &) { return false; });

const state::Provider<ActiveCounter> activeCounterProvider("activeCounter", [](state::Ref &ref) {
    // The value is not used. The watch makes this provider run again when loading ends, because
    // the cached id below is read without waiting and may still be empty on the first run.
    ref.watch(counterIdentityReadyProvider);
    state::ProviderContainer *container = &ref.container();
    // The listener keeps the container, not `ref`, as it is called after this build has returned.
    // It invalidates this very provider, so each rebuild registers a new listener and the token
    // says which one to remove.
    const quint64 token = CounterIdentity::setCounterChangeListener([container] {
        container->invalidate(counterPickSkippedProvider);
        container->invalidate(activeCounterProvider);
    });
    ref.onDispose([token] { CounterIdentity::clearCounterChangeListener(token); });
    ActiveCounter active;
    active.enabled = ref.watch(settingsProvider)->billingCounters > 1;
    const QString cached = CounterIdentity::cachedCounterId();
    active.counterId = CounterSeries::forCounter(cached, active.enabled).counterId;
    // Judged from the raw cached id, not from counterId, so a device without a pick stays
    // unassigned whatever id the series gives it.
    active.assigned = !cached.isEmpty();
    return active;
});

const state::StreamProvider<std::optional<CashSession>> currentCashSessionProvider(
    "currentCashSession", [](state::Ref &ref) {
        const ActiveCounter &active = ref.watch(activeCounterProvider);
        return ref.watch(cashSessionServiceProvider).streamCurrentOpenSession(active.counterId, active.enabled);
    });

// Drops repeats of the last day close after handing them to the order service: none, none, T, T
// reaches the listener as none, T.
const state::StreamProvider<std::optional<DateTime>> businessDayStartProvider("businessDayStart", [](state::Ref &ref) {
    using Value = std::optional<DateTime>;
    const state::Stream<Value> source = FirebaseService::lastDayCloseAtStream();
    const waiter::WaiterOrderService orders = ref.watch(waiter::waiterOrderServiceProvider);
    return state::Stream<Value>(
        [source, orders](state::Stream<Value>::OnData onData, state::Stream<Value>::OnError onError) {
            // Two optionals: the outer one is empty until something arrived, so a first value of
            // "no day close" still differs from it and is passed on. It is made per listen, so
            // each listener gets its own first value.
            auto last = std::make_shared<std::optional<Value>>();
            return source.listen(
                [onData, last, orders](const Value &value) {
                    // Stored first, every value: the order lists read it whether or not it changed.
                    orders.businessDay().setStart(value);
                    if (*last && **last == value) return;
                    *last = value;
                    onData(value);
                },
                onError);
        });
});
ZERBANO_BUSINESS_SCOPED(businessDayStartProvider, state::ScopedSlot::businessDayStartProvider);

const state::FutureProvider<std::optional<double>> lastClosingFloatProvider(
    "lastClosingFloat",
    [](state::Ref &ref) {
        const ActiveCounter &active = ref.watch(activeCounterProvider);
        // With a single billing counter no counter is named, whatever id the device has cached.
        return ref.watch(cashSessionServiceProvider)
            .getLastClosingFloat(active.enabled ? std::optional<QString>(active.counterId) : std::nullopt);
    },
    state::Lifetime::autoDispose);

const state::StreamProvider<std::vector<CashSession>> todaysShiftsProvider("todaysShifts", [](state::Ref &ref) {
    return ref.watch(cashSessionServiceProvider).streamTodaysSessions();
});
ZERBANO_BUSINESS_SCOPED(todaysShiftsProvider, state::ScopedSlot::cashierBusinessScope);

const state::StreamProvider<std::vector<DayClose>> todaysDayClosesProvider("todaysDayCloses", [](state::Ref &ref) {
    return ref.watch(cashSessionServiceProvider).streamTodaysDayCloses();
});
ZERBANO_BUSINESS_SCOPED(todaysDayClosesProvider, state::ScopedSlot::cashierBusinessScope);

const state::Provider<CounterClaimCalls> counterClaimCallsProvider("counterClaimCalls", [](state::Ref &ref) {
    const cloud::Firestore db = ref.watch(cloudClientProvider);
    // Both calls hold the client watched here; a new client gives a new pair, so callers should
    // take them from the provider when needed.
    return CounterClaimCalls{[db](QString counterId, bool takeOver) {
                                 return settings::assignDeviceCounter(db, std::move(counterId), takeOver);
                             },
                             [db] { return CounterIdentity::loadClaims(db); }};
});

void invalidateCounterIdentity(state::ProviderContainer &container) {
    container.invalidate(activeCounterProvider);
    container.invalidate(counterPickSkippedProvider);
}

}  // namespace features::dayclose
