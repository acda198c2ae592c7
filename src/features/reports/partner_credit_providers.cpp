/*
 * Supplies the reports screen with the online channel rows and the credit book, each computed from
 * other providers. Whatever is watched during a computation triggers the next one, so a change of
 * range, shift, settings or movements flows through by itself. The credit book first resolves the
 * chosen shift and then passes that on with the scope.
 */
#include "core/state/business_scoped.h"
#include "features/accounts/accounts_repository.h"
#include "features/credit/parties_providers.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/reports/report_shift_lookup.h"
#include "features/reports/reports_providers.h"
#include "features/settings/settings_notifier.h"

namespace features::reports {

// Gives nothing for no scope, the scope of bills without a shift, an empty id, a list with no
// value yet, or an id that is not in today's list. The watch runs on the caller's `ref`, so the
// caller is computed again once the shifts arrive.
std::optional<CashSession> chosenShift(state::Ref &ref, const std::optional<ReportShiftFilter> &scope) {
    if (!scope || !scope->sessionId || scope->sessionId->isEmpty()) return std::nullopt;
    const auto &today = ref.watch(features::dayclose::todaysShiftsProvider);
    if (const auto *list = today.valueOrNull())
        for (const auto &s : *list)
            if (s.sessionId == *scope->sessionId) return s;
    return std::nullopt;
}

const state::Provider<std::vector<ChannelReportRow>> onlineReportProvider(
    "onlineReport",
    [](state::Ref &ref) {
        const auto repository = ref.watch(reportBillRepoProvider);
        const DateRange range = ref.watch(reportDateRangeProvider);
        // The settings may be null; the report then runs on default ones.
        const std::shared_ptr<RestaurantSettings> settings = ref.watch(settingsProvider);
        return channelReportOf(repository->getByDateRange(range.from, range.to),
                               repository->getCancelled(range.from, range.to), settings ? *settings : RestaurantSettings{});
    },
    state::Lifetime::autoDispose);
ZERBANO_BUSINESS_SCOPED(onlineReportProvider);

const state::StateProvider<std::optional<QString>> onlineReportChannelProvider(
    "onlineReportChannel", [](state::Ref &) { return std::optional<QString>(); }, state::Lifetime::autoDispose);

const state::Provider<std::shared_ptr<const ReportCreditBook>> reportCreditBookProvider(
    "reportCreditBook", [](state::Ref &ref) {
        ref.watch(reportDataProvider);  // computed again whenever the sales report is
        const DateRange range = ref.watch(reportDateRangeProvider);
        const std::optional<ReportShiftFilter> scope = ref.watch(reportShiftProvider);
        const std::optional<CashSession> shift = chosenShift(ref, scope);
        const auto &parties = ref.watch(features::credit::partiesProvider);
        // Until the movements arrive every entry counts as credit; their first list computes it again.
        const auto &movements = ref.watch(features::accounts::accountMovementsProvider);
        // An empty list of the same const type lets the choice below bind by reference instead of
        // copying the movements.
        const std::vector<AccountMovement> none;
        const auto *list = movements.valueOrNull();
        return std::make_shared<const ReportCreditBook>(
            reportCreditBookOf(parties, list ? *list : none, range, scope, shift, DateTime::now()));
    });
ZERBANO_BUSINESS_SCOPED(reportCreditBookProvider);

}  // namespace features::reports
