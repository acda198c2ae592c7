/*
 * Derives the report figures from the chosen period, custom range and shift. The choice gives a
 * date range and a bill repository, these give the report bills, and the tally, sales data and
 * cashier figures follow from there. Several watches exist for the dependency alone and drop the
 * value, so removing one as unused would leave stale figures on the screen. A chain of timers
 * feeds each new date into the range.
 */
#include "features/reports/reports_providers.h"
#include "core/state/business_scoped.h"

#include "core/utils/clock.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/reports/day_reports.h"
#include "features/expenses/expenses_providers.h"
#include "features/inventory/inventory_providers.h"

namespace features::reports {

namespace {

// Midnight is taken from rangeOf's start of today, so the ticker and the reports share one idea of
// when a day begins.
DateTime todayMidnight() {
    return rangeOf(ReportPeriod::today, std::nullopt, DateTime::now()).from;
}

// The last date seen and the pending check.
struct DayTicker {
    DateTime last;
    Clock::TimerId timer = 0;
    std::function<void(const DateTime &)> announce;
};

// Schedules a single check, which schedules the next as its last step. The callback holds the
// ticker weakly, so a pending timer does not keep it alive, and the chain ends once the ticker is
// gone.
void scheduleCheck(const std::weak_ptr<DayTicker> &weak) {
    auto ticker = weak.lock();
    if (!ticker) return;
    ticker->timer = Clock::instance().schedule(kDayTickMs, [weak] {
        auto t = weak.lock();
        if (!t) return;
        // This timer has fired; with the id at 0, a cancel during announce does not touch the
        // clock.
        t->timer = 0;
        const DateTime today = todayMidnight();
        // Tests for a different date, not a later one, so a clock set back is announced too. If
        // several midnights pass between two checks, only the latest date is announced.
        if (today != t->last) {
            t->last = today;
            t->announce(today);
        }
        scheduleCheck(weak);
    });
}

// Checks the date every 60 s and tells its listener of a new one.
state::Stream<DateTime> dayTicks() {
    using S = state::Stream<DateTime>;
    return S([](S::OnData onData, S::OnError) {
        auto ticker = std::make_shared<DayTicker>();
        // The date at subscription is only the baseline: a listener that starts on 3 May first
        // hears of 4 May.
        ticker->last = todayMidnight();
        ticker->announce = std::move(onData);
        scheduleCheck(ticker);
        // This closure is the lasting owner of the ticker, since the timer holds it weakly.
        // Letting go of the subscription therefore frees it.
        return state::Subscription([ticker] {
            if (ticker->timer) Clock::instance().cancel(ticker->timer);
            ticker->timer = 0;
        });
    });
}

}  // namespace

const state::StreamProvider<DateTime> dayTickProvider("dayTick", [](state::Ref &) { return dayTicks(); });

const state::Provider<DateRange> reportDateRangeProvider("reportDateRange", [](state::Ref &ref) {
    const ReportPeriod period = ref.watch(reportPeriodProvider);
    std::optional<DateRange> custom;
    // Watched only for the custom period, so a change of the custom dates does not compute the
    // other periods again.
    if (period == ReportPeriod::custom) custom = ref.watch(reportCustomRangeProvider);
    // Watched only so that a day close or a new date computes the range again.
    ref.watch(features::dayclose::businessDayStartProvider);
    ref.watch(dayTickProvider);
    return rangeOf(period, custom, DateTime::now());
});

// A change of shift gives a new repository object, which carries the new scope on to the providers
// that watch this one.
const state::Provider<std::shared_ptr<const BillRepository>> reportBillRepoProvider(
    "reportBillRepo", [](state::Ref &ref) -> std::shared_ptr<const BillRepository> {
        const auto &shift = ref.watch(reportShiftProvider);
        if (!shift) return std::make_shared<const ReportBillRepository>();
        return std::make_shared<const ShiftScopedBillRepository>(*shift);
    });

const state::Provider<ReportBills> reportBillsProvider("reportBills", [](state::Ref &ref) {
    const auto repository = ref.watch(reportBillRepoProvider);
    const DateRange range = ref.watch(reportDateRangeProvider);
    const auto &shift = ref.watch(reportShiftProvider);
    // Names what the lists are read for, so that equal dates under different shifts give different
    // texts. A range of 1000 to 2000 microseconds gives "1000-2000", and with session S7
    // "1000-2000/S7"; a shift without a session id ends in "/(none)".
    QString question = QString::number(range.from.microsecondsSinceEpoch()) + QLatin1Char('-') +
                       QString::number(range.to.microsecondsSinceEpoch());
    if (shift) question += QLatin1Char('/') + shift->sessionId.value_or(QStringLiteral("(none)"));
    // The reader captures the repository and range by value, so it stays valid however long
    // ReportBills keeps it.
    return ReportBills::reading(
        [repository, range] {
            return ReportBills::Lists{repository->getByDateRange(range.from, range.to),
                                      repository->getCancelled(range.from, range.to)};
        },
        std::move(question));
});
ZERBANO_BUSINESS_SCOPED(reportBillsProvider, state::ScopedSlot::reportBills);

const state::Provider<BillRepository::Bills> reportBillHistoryProvider("reportBillHistory", [](state::Ref &ref) {
    return billHistoryOf(ref.watch(reportBillsProvider));
});
ZERBANO_BUSINESS_SCOPED(reportBillHistoryProvider);

const state::StateProvider<int64_t> reportBillsShownProvider(
    "reportBillsShown",
    [](state::Ref &ref) {
        ref.watch(reportDateRangeProvider);
        return int64_t(20);
    },
    state::Lifetime::autoDispose);

const state::StateProvider<bool> itemWiseShowAllProvider(
    "itemWiseShowAll",
    [](state::Ref &ref) {
        ref.watch(reportDateRangeProvider);
        return false;
    },
    state::Lifetime::autoDispose);

const state::Provider<std::shared_ptr<const SalesTally>> reportSalesTallyProvider("reportSalesTally", [](state::Ref &ref) {
    // Watched on both paths. The day totals take nothing from these bills, but without this watch
    // a bill write would not compute them again.
    const ReportBills &bills = ref.watch(reportBillsProvider);
    const DateRange range = ref.watch(reportDateRangeProvider);
    // A shift's bills are walked; the whole restaurant's days are added up from their totals.
    if (ref.watch(reportShiftProvider)) return std::make_shared<const SalesTally>(salesTallyOf(bills.live(), range));
    return std::make_shared<const SalesTally>(salesTallyOfDays(range));
});
ZERBANO_BUSINESS_SCOPED(reportSalesTallyProvider);

const state::Provider<std::shared_ptr<const ReportData>> reportDataProvider("reportData", [](state::Ref &ref) {
    ref.watch(reportBillRepoProvider);
    const DateRange range = ref.watch(reportDateRangeProvider);
    const auto tally = ref.watch(reportSalesTallyProvider);
    // reportDataOf is given the repositories; the expense and inventory lists are watched beside
    // them only so that a change in either computes the data again.
    const auto &expenses = ref.watch(features::expenses::expensesRepositoryProvider);
    ref.watch(features::expenses::expensesProvider);
    const auto &inventory = ref.watch(features::inventory::inventoryRepositoryProvider);
    ref.watch(features::inventory::inventoryItemsProvider);
    return std::make_shared<const ReportData>(reportDataOf(*tally, range, expenses, inventory));
});

const state::Provider<KeyedAmounts<double>> cardBrandBreakdownProvider("cardBrandBreakdown", [](state::Ref &ref) {
    return ref.watch(reportSalesTallyProvider)->cardBrands;
});

const state::Provider<std::shared_ptr<const VoidReportData>> voidReportProvider(
    "voidReport",
    [](state::Ref &ref) {
        const auto repository = ref.watch(reportBillRepoProvider);
        const DateRange range = ref.watch(reportDateRangeProvider);
        const auto cancelled = repository->getCancelled(range.from, range.to);
        const auto late = repository->getVoidedLate(range.from, range.to);
        // The period's sales are followed only once there is something to set against them.
        const double sales = cancelled.empty() && late.empty() ? 0 : ref.watch(reportDataProvider)->totalSales;
        // With both lists empty voidReportOf returns before it looks at the sales, so the 0 passed
        // then has no effect on the share.
        return std::make_shared<const VoidReportData>(voidReportOf(cancelled, late, sales));
    },
    state::Lifetime::autoDispose);
ZERBANO_BUSINESS_SCOPED(voidReportProvider);

const state::Provider<std::shared_ptr<const CashierReportData>> cashierReportProvider(
    "cashierReport",
    [](state::Ref &ref) {
        // Through the report bills, so a new bill or a business switch reaches it; a shift's
        // bills are walked, the whole restaurant's days added up from their totals.
        const ReportBills &bills = ref.watch(reportBillsProvider);
        if (ref.watch(reportShiftProvider))
            return std::make_shared<const CashierReportData>(cashierReportOf(bills.live(), bills.voided()));
        return std::make_shared<const CashierReportData>(cashierReportOfDays(ref.watch(reportDateRangeProvider)));
    },
    state::Lifetime::autoDispose);
ZERBANO_BUSINESS_SCOPED(cashierReportProvider);

const state::Provider<int64_t> unassignedBillCountProvider("unassignedBillCount", [](state::Ref &ref) {
    // The count is not taken from these bills; the watch makes it run again after a bill write.
    // todayMidnight() is a plain call and triggers nothing by itself.
    ref.watch(reportBillsProvider);
    const ReportPeriod period = ref.watch(reportPeriodProvider);
    const DateTime today = todayMidnight();
    return unassignedBillCountOn(period == ReportPeriod::yesterday ? today.addDays(-1) : today);
});
ZERBANO_BUSINESS_SCOPED(unassignedBillCountProvider);

const state::Provider<std::optional<BusinessDayWindow>> businessDayWindowProvider(
    "businessDayWindow", [](state::Ref &ref) -> std::optional<BusinessDayWindow> {
        const auto &start = ref.watch(features::dayclose::businessDayStartProvider);
        // Two kinds of absence meet here: a null pointer when the provider has no value, and a
        // pointer to an empty optional when there is no close. Both go on as nullopt.
        const std::optional<DateTime> *close = start.valueOrNull();
        return businessDayWindowOf(close ? *close : std::nullopt, DateTime::now());
    });

const state::Provider<std::optional<BusinessDaySales>> businessDaySalesProvider(
    "businessDaySales", [](state::Ref &ref) -> std::optional<BusinessDaySales> {
        const auto &window = ref.watch(businessDayWindowProvider);
        ref.watch(reportBillRepoProvider);
        ref.watch(reportBillsProvider);  // computed again at every bill write
        if (!window) return std::nullopt;
        // Only the start comes from the window. That provider runs again only when the business
        // day start changes, so its end can be hours old: a window computed at 10:00 would miss a
        // bill of 14:00, while a fresh end includes it.
        return businessDaySalesOfDays(BusinessDayWindow{window->from, DateTime::now()});
    });

}  // namespace features::reports
