/*
 * Connects the shift rules to the app's state: it reads the current shift, counter and signed-in
 * user from the providers and hands them to the model functions that decide. The checks answer at
 * once from the state as it stands, while starting a shift and asking for open counters are
 * coroutines that wait for the session service. The container must outlive a running startShift,
 * which uses it again after its awaits.
 */
#include "features/dayclose/shift_gate.h"

#include "core/utils/ids.h"
#include "features/auth/auth_providers.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/cash_session_service.h"
#include "features/dayclose/counter_pick_model.h"
#include "features/dayclose/screen_message.h"
#include "features/settings/region_provider.h"

namespace features::dayclose {

bool requireOpenShift(state::ProviderContainer &container, QWidget *from) {
    const ShiftRefusal refusal = shiftRefusalOf(container.read(currentCashSessionProvider));
    if (refusal == ShiftRefusal::none) return true;
    showScreenMessage(from, refusalText(refusal, *container.read(regionProvider)));
    return false;
}

std::optional<QString> tillSessionIdNow(state::ProviderContainer &container) {
    return tillSessionIdOf(container.read(currentCashSessionProvider));
}

CashierGate currentCashierGate(state::ProviderContainer &container) {
    return cashierGateFor(container.read(counterPickRequiredProvider), container.read(currentCashSessionProvider));
}

QCoro::Task<std::optional<CashSession>> startShift(state::ProviderContainer *container,
                                                   std::optional<StaffSignIn> staff, double openingFloat) {
    // User, counter and service are taken before the first await, so a change of either while
    // waiting cannot mix two states in one shift.
    const ShiftOpener opener = shiftOpenerFor(container->read(authProvider), staff);
    const ActiveCounter counter = container->read(activeCounterProvider);
    const CashSessionService shifts = container->read(cashSessionServiceProvider);
    auto numbering = shifts.nextShiftNumber(counter.counterId);
    const int64_t number = co_await numbering;
    CashSession session = newShift(opener, openingFloat, number, counter.counterId, DateTime::now(), ids::newUuid());
    auto opening = shifts.openSession(session, counter.enabled);
    // The gate says so in the region's words.
    const utils::Result<> opened = co_await opening;
    if (!opened) co_return std::nullopt;
    // Done only after a successful opening, so the last closing float is worked out anew on its
    // next read; a refused start leaves it alone.
    container->invalidate(lastClosingFloatProvider);
    co_return session;
}

// Recomputed when the active counter changes. startShift does not take its number from here but
// asks the service again.
const state::FutureProvider<int64_t> nextShiftNumberProvider(
    "nextShiftNumber",
    [](state::Ref &ref) {
        return ref.watch(cashSessionServiceProvider).nextShiftNumber(ref.watch(activeCounterProvider).counterId);
    },
    state::Lifetime::autoDispose);

const state::Provider<bool> counterPickRequiredProvider("counterPickRequired", [](state::Ref &ref) {
    const bool ready = ref.watch(counterIdentityReadyProvider).hasValue();
    const ActiveCounter &counter = ref.watch(activeCounterProvider);
    return counterPickRequired(ready, counter.enabled, counter.assigned, ref.watch(counterPickSkippedProvider));
});

QCoro::Task<QString> openShiftBeingLeft(state::ProviderContainer *container, QString targetCounterId) {
    const ActiveCounter counter = container->read(activeCounterProvider);
    if (!counter.enabled || !counter.assigned || targetCounterId == counter.counterId) co_return QString();
    auto asking = container->read(cashSessionServiceProvider).openCounters();
    const QStringList open = co_await asking;
    // Leaving counter 2 for 3 returns "2" while 2 has an open shift, and an empty string
    // otherwise.
    co_return open.contains(counter.counterId) ? counter.counterId : QString();
}

}  // namespace features::dayclose
