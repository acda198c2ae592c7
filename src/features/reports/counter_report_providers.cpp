/*
 * Connects the report calculations to the application state. Each provider watches the bills,
 * sales tally, menu, settings or date range it needs, so a change in one of them brings a new
 * computation, and hands the values to plain functions that know nothing of the state. The
 * counter, station, stock, category and month reports are computed directly. The VAT report and
 * the purchases are futures, and both get purchase bills through the same reader provider.
 */
#include "core/state/business_scoped.h"
#include "core/utils/async.h"
#include "features/menu/menu_providers.h"
#include "core/state/business_scoped.h"
#include "features/purchases/purchases_providers.h"
#include "features/reports/day_reports.h"
#include "features/reports/report_shift_lookup.h"
#include "features/reports/reports_providers.h"
#include "features/settings/settings_notifier.h"

namespace features::reports {

const state::Provider<BillingCounterReport> billingCounterReportProvider("billingCounterReport", [](state::Ref &ref) {
    // Followed through every bill write and business switch; a shift's bills are walked, the
    // whole restaurant's days added up from their totals.
    const ReportBills &bills = ref.watch(reportBillsProvider);
    const std::shared_ptr<RestaurantSettings> settings = ref.watch(settingsProvider);
    // Without settings the defaults apply. The conditional makes a temporary copy, which the const
    // reference keeps alive until the function returns.
    const RestaurantSettings &s = settings ? *settings : RestaurantSettings{};
    // The bills are watched before this branch, so the day-totals path below is computed again
    // after a bill write although it never reads the lists.
    if (ref.watch(reportShiftProvider)) return billingCounterReportOf(bills.live(), bills.voided(), s);
    // The date range is watched only on this path; with a shift chosen, the bill lists are all the
    // report takes.
    return billingCounterReportOfDays(ref.watch(reportDateRangeProvider), s);
});
ZERBANO_BUSINESS_SCOPED(billingCounterReportProvider, state::ScopedSlot::billingCounterReport);

const state::Provider<CounterReport> counterReportProvider("counterReport", [](state::Ref &ref) {
    const auto tally = ref.watch(reportSalesTallyProvider);
    // Uses the same tally as the stock and category reports, so the three rest on the same set of
    // bills.
    return counterReportOf(tally->byMenuItem, ref.watch(features::menu::categoriesProvider),
                           ref.watch(features::menu::menuItemsProvider));
});
ZERBANO_BUSINESS_SCOPED(counterReportProvider, state::ScopedSlot::counterReport);

const state::Provider<std::vector<StockRow>> stockReportProvider("stockReport", [](state::Ref &ref) {
    const auto tally = ref.watch(reportSalesTallyProvider);
    // The tally gives the quantity sold; the stock figure itself comes from the menu items, so a
    // change to either is followed.
    return stockReportOf(tally->byMenuItem, ref.watch(features::menu::categoriesProvider),
                         ref.watch(features::menu::menuItemsProvider));
});
ZERBANO_BUSINESS_SCOPED(stockReportProvider, state::ScopedSlot::stockReport);

const state::Provider<std::vector<CategorySalesRow>> categorySalesProvider("categorySales", [](state::Ref &ref) {
    // The period's live bills as the report repository gives them, followed through every bill write.
    return categorySalesOf(ref.watch(reportSalesTallyProvider)->byMenuItem, ref.watch(features::menu::categoriesProvider),
                           ref.watch(features::menu::menuItemsProvider));
});

const state::Provider<std::vector<MonthlySalesRow>> monthlyCompareProvider("monthlyCompare", [](state::Ref &ref) {
    ref.watch(reportBillsProvider);  // computed again at every change of the bills
    // The current month is read at each computation and fixes which six months are shown.
    return monthlyCompareOf(DateTime::now());
});
ZERBANO_BUSINESS_SCOPED(monthlyCompareProvider);

// Provides a function rather than data: nothing is read until a report calls it with its own
// dates.
const state::Provider<PurchaseBillsDated> vatPurchasesReaderProvider("vatPurchasesReader", [](state::Ref &ref) {
    return PurchaseBillsDated(
        [repository = ref.watch(features::purchases::purchaseRepositoryProvider)](DateTime from, DateTime to) {
            // The repository is held by value in the closure, so the reader does not depend on ref
            // once this provider has run.
            return repository.billsDated(std::move(from), std::move(to));
        });
});

const state::FutureProvider<VatReportData> vatReportProvider("vatReport", [](state::Ref &ref) {
    // The report bills are the repository's range read, followed through every bill write and
    // business switch.
    const ReportBills &bills = ref.watch(reportBillsProvider);
    const DateRange range = ref.watch(reportDateRangeProvider);
    // The reader is handed on, not called here; vatReportOf gets it together with the range.
    return vatReportOf(bills.live(), range.from, range.to, ref.watch(vatPurchasesReaderProvider));
});
ZERBANO_BUSINESS_SCOPED(vatReportProvider);

const state::FutureProvider<std::shared_ptr<const ReportPurchases>> reportPurchasesProvider(
    "reportPurchases", [](state::Ref &ref) -> QCoro::Task<std::shared_ptr<const ReportPurchases>> {
        // Computed again whenever the sales report is (bills, expenses or stock changed).
        ref.watch(reportDataProvider);
        // Everything needed from ref is read before the co_await. A coroutine keeps only the
        // reference to ref, not the object, so it should not be used after the wait.
        const DateRange range = ref.watch(reportDateRangeProvider);
        const std::optional<ReportShiftFilter> scope = ref.watch(reportShiftProvider);
        const std::optional<CashSession> shift = chosenShift(ref, scope);
        const PurchaseBillsDated read = ref.watch(vatPurchasesReaderProvider);
        // The range is widened to whole local days, with the end at the midnight after the last
        // day: the 3rd to the 5th asks for the 3rd 0:00 up to the 6th 0:00. On the 31st, day + 1
        // is 32 and has to roll into the next month.
        const DateTime first = range.from.toLocal();
        const DateTime last = range.to.toLocal();
        auto reading = async::withTimeout(read(DateTime::local(first.year(), first.month(), first.day()),
                                               DateTime::local(last.year(), last.month(), last.day() + 1)),
                                          kVatInputWaitMs);
        std::optional<std::vector<PurchaseBill>> bills = co_await std::move(reading);
        // An empty result means the wait ran out, not that there were no purchases. Throwing keeps
        // the two apart, since a period without purchases gives an empty list.
        if (!bills) throw std::runtime_error("the purchase bills did not come within 8 s");
        // The time is taken after the wait, so it is the moment the purchases are evaluated, not
        // the moment they were asked for.
        co_return std::make_shared<const ReportPurchases>(
            reportPurchasesOf(std::move(*bills), scope, shift, DateTime::now()));
    });

}  // namespace features::reports
