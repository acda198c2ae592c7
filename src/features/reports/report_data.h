#pragma once

// The sales report's summary of a period: bill figures of the (scoped) live bills, expenses and
// stock consumption of the whole period.

#include "core/database/repositories/bill_statistics.h"
#include "core/database/repositories/dated_queries.h"
#include "features/reports/report_period.h"
#include "features/reports/sales_tally.h"
#include "models/keyed_amounts.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ExpensesRepository;
class InventoryRepository;

namespace features::reports {

using bill_stats::DaySales;
using bill_stats::ItemSales;
using bill_stats::VegNonVeg;

// The period's live and voided bills, read when first asked for: a report added up from the
// days' totals watches these for their changes without reading a bill.
class ReportBills {
public:
    struct Lists {
        BillRepository::Bills live;
        BillRepository::Bills voided;
    };
    ReportBills() : ReportBills(Lists{}) {}
    explicit ReportBills(Lists lists);
    // Reads the lists with `read` when first asked for (on the thread that asks). `question`
    // names what `read` reads (its range and scope): two readings of one question of an
    // unchanged box are equal unread.
    static ReportBills reading(std::function<Lists()> read, QString question = QString());

    const BillRepository::Bills &live() const { return lists().live; }
    const BillRepository::Bills &voided() const { return lists().voided; }
    // Compares the bills themselves (reading both).
    bool operator==(const ReportBills &other) const;

private:
    struct Reading;
    explicit ReportBills(std::shared_ptr<Reading> reading) : reading_(std::move(reading)) {}
    const Lists &lists() const;
    std::shared_ptr<Reading> reading_;
};

struct ReportData : OrderTypeSales {
    DateTime from;
    DateTime to;
    bool isSingleDay = false;
    int64_t totalOrders = 0;
    double avgOrderValue = 0;
    std::vector<ItemSales> topItems;
    std::vector<ItemSales> allItems;
    KeyedAmounts<double> paymentBreakdown;
    VegNonVeg vegNonVeg;
    std::vector<std::pair<int, double>> hourlySales;  // single day: hours 0 to 23
    std::vector<DaySales> dailySales;                 // several days: every date
    int peakHour = 0;
    double totalExpenses = 0;
    std::vector<std::pair<QString, double>> expensesByCategory;
    double stockUsedCost = 0;
    dated_queries::CategoryTotals stockUsedByCategory;
};

// Live bills followed by voided ones, newest bill time first; equal times by bill number, the
// greater first.
BillRepository::Bills billHistoryOf(const ReportBills &bills);

ReportData computeReportData(const BillRepository::Bills &live, const DateRange &range,
                             const ExpensesRepository &expenses, const InventoryRepository &inventory);
// The same from the bills' figures at hand.
ReportData reportDataOf(const SalesTally &tally, const DateRange &range, const ExpensesRepository &expenses,
                        const InventoryRepository &inventory);

// Card takings by card scheme ("Not recorded" without one), tips of card and split bills included.
KeyedAmounts<double> cardBrandBreakdownOf(const BillRepository::Bills &live);

}  // namespace features::reports
