#pragma once

// The Reports screen's choice of period and shift, the range and bills it gives, the sales
// report data and the card takings by scheme.

#include "core/state/providers.h"
#include "features/reports/business_day.h"
#include "features/reports/category_pnl.h"
#include "features/reports/channel_report.h"
#include "features/reports/credit_book_report.h"
#include "features/reports/counter_report.h"
#include "features/reports/purchase_report.h"
#include "features/reports/report_data.h"
#include "features/reports/vat_report.h"
#include "features/reports/void_staff_report.h"

#include <memory>
#include <optional>

namespace features::reports {

inline constexpr int64_t kDayTickMs = 60'000;

inline const auto reportPeriodProvider =
    state::StateProvider<ReportPeriod>("reportPeriod", [](state::Ref &) { return ReportPeriod::today; });
inline const auto reportCustomRangeProvider = state::StateProvider<std::optional<DateRange>>(
    "reportCustomRange", [](state::Ref &) { return std::optional<DateRange>(); });
inline const auto reportShiftProvider = state::StateProvider<std::optional<ReportShiftFilter>>(
    "reportShift", [](state::Ref &) { return std::optional<ReportShiftFilter>(); });

// The new local date, at each local midnight (checked every 60 s); nothing at the start.
extern const state::StreamProvider<DateTime> dayTickProvider;
extern const state::Provider<DateRange> reportDateRangeProvider;
extern const state::Provider<std::shared_ptr<const BillRepository>> reportBillRepoProvider;
extern const state::Provider<ReportBills> reportBillsProvider;
extern const state::Provider<BillRepository::Bills> reportBillHistoryProvider;
// View states of the report lists, back to their first value at every change of the range.
extern const state::StateProvider<int64_t> reportBillsShownProvider;
extern const state::StateProvider<bool> itemWiseShowAllProvider;

// The period's bill lines read once for the sales data, the stations, the stock and the categories.
extern const state::Provider<std::shared_ptr<const SalesTally>> reportSalesTallyProvider;
extern const state::Provider<std::shared_ptr<const ReportData>> reportDataProvider;
extern const state::Provider<KeyedAmounts<double>> cardBrandBreakdownProvider;

// The period's takings per billing counter, bill-line value per kitchen station, and stock.
extern const state::Provider<BillingCounterReport> billingCounterReportProvider;
extern const state::Provider<CounterReport> counterReportProvider;
extern const state::Provider<std::vector<StockRow>> stockReportProvider;

// The period's (scoped) sales by menu category, highest revenue first.
extern const state::Provider<std::vector<CategorySalesRow>> categorySalesProvider;
// The last six months of every live bill on the device, whatever the period or scope.
extern const state::Provider<std::vector<MonthlySalesRow>> monthlyCompareProvider;

// The period's cancelled bills and those rung earlier and cancelled in it; gone when unwatched.
extern const state::Provider<std::shared_ptr<const VoidReportData>> voidReportProvider;
// The period's takings by who rang them; follows every bill write and goes when unwatched.
extern const state::Provider<std::shared_ptr<const CashierReportData>> cashierReportProvider;

// How the VAT report reads the purchase bills of its days (the purchases area's dated read).
extern const state::Provider<PurchaseBillsDated> vatPurchasesReaderProvider;
// The tax for filing of the period; shows loading while it is computed again.
extern const state::FutureProvider<VatReportData> vatReportProvider;

// The purchase bills of the period in scope; read afresh (bounded at 8 s) at every computation.
extern const state::FutureProvider<std::shared_ptr<const ReportPurchases>> reportPurchasesProvider;

// The online partners' figures of the period in scope, largest sales first; they follow the
// repository (the shift scope), the range and the settings, and go when unwatched.
extern const state::Provider<std::vector<ChannelReportRow>> onlineReportProvider;
// The partner whose detail is open; none shows the overview. Gone when unwatched.
extern const state::StateProvider<std::optional<QString>> onlineReportChannelProvider;

// The credit-book entries of the period in scope, by the till session of their money movement.
extern const state::Provider<std::shared_ptr<const ReportCreditBook>> reportCreditBookProvider;

// The live bills without a shift of the shift bar's day (yesterday for "Yesterday", else today).
extern const state::Provider<int64_t> unassignedBillCountProvider;
// From the last day close to now; none without one.
extern const state::Provider<std::optional<BusinessDayWindow>> businessDayWindowProvider;
// What that window sold, whatever the shift scope.
extern const state::Provider<std::optional<BusinessDaySales>> businessDaySalesProvider;

}  // namespace features::reports
