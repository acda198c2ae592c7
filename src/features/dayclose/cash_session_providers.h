#pragma once

// The cash-session state of this device: the counter it bills as, that counter's open shift,
// the last closing float, the shifts and day closes of the last days, and the business-day
// start that the order lists measure "today" from.

#include "core/device/counter_claim.h"
#include "core/firebase/cloud_client_provider.h"
#include "core/state/providers.h"
#include "core/utils/date_time.h"
#include "core/utils/result.h"
#include "features/dayclose/cash_session_service.h"
#include "models/cash_session.h"
#include "models/day_close.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace features::dayclose {

// The counter the device bills as.
struct ActiveCounter {
    bool assigned = false;  // the device holds a counter in the current scope
    QString counterId = QStringLiteral("1");
    bool enabled = false;  // the settings have more than one billing counter
    bool operator==(const ActiveCounter &) const = default;
};

// The shifts, counter locks and day closes in the device's cloud.
inline const auto cashSessionServiceProvider = state::Provider<CashSessionService>(
    "cashSessionService", [](state::Ref &ref) { return CashSessionService(ref.watch(cloudClientProvider)); });

// The counter identity's calls that reach the claims in the device's cloud, for the counter pick.
struct CounterClaimCalls {
    // A failure while another device holds the counter (unless `takeOver`) or it is not stored.
    std::function<QCoro::Task<utils::Result<>>(QString counterId, bool takeOver)> assign;
    std::function<QCoro::Task<std::vector<CounterClaim>>()> loadClaims;
};
extern const state::Provider<CounterClaimCalls> counterClaimCallsProvider;

// The device's counter identity and device id loaded (its value, true, says only that).
extern const state::FutureProvider<bool> counterIdentityReadyProvider;
extern const state::StateProvider<bool> counterPickSkippedProvider;
extern const state::Provider<ActiveCounter> activeCounterProvider;
extern const state::StreamProvider<std::optional<CashSession>> currentCashSessionProvider;
// Every value of the last day close goes to the order service's business day first.
extern const state::StreamProvider<std::optional<DateTime>> businessDayStartProvider;
extern const state::FutureProvider<std::optional<double>> lastClosingFloatProvider;
extern const state::StreamProvider<std::vector<CashSession>> todaysShiftsProvider;
extern const state::StreamProvider<std::vector<DayClose>> todaysDayClosesProvider;

// After the device's counter changed: the active counter and the pick-skipped flag, in order.
void invalidateCounterIdentity(state::ProviderContainer &container);

}  // namespace features::dayclose
