#pragma once

// The cash-session state of this device: the counter it bills as, that counter's open shift,
// the last closing float, the shifts and day closes of the last days, and the business-day
// start that the order lists measure "today" from.

#include "core/state/providers.h"
#include "core/utils/date_time.h"
#include "models/cash_session.h"
#include "models/day_close.h"

#include <QString>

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
