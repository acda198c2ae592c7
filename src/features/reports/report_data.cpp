#include "features/reports/report_data.h"

#include "core/database/repositories/expenses_repository.h"
#include "core/database/repositories/inventory_repository.h"
#include "models/order_status.h"

#include <algorithm>

namespace features::reports {

BillRepository::Bills billHistoryOf(const ReportBills &bills) {
    BillRepository::Bills all = bills.live;
    all.insert(all.end(), bills.voided.begin(), bills.voided.end());
    std::stable_sort(all.begin(), all.end(), [](const BillRepository::BillPtr &a, const BillRepository::BillPtr &b) {
        if (a->dateTime.isAtSameMomentAs(b->dateTime)) return a->billNumber > b->billNumber;
        return a->dateTime.isAfter(b->dateTime);
    });
    return all;
}

ReportData computeReportData(const BillRepository::Bills &live, const DateRange &range,
                             const ExpensesRepository &expenses, const InventoryRepository &inventory) {
    return reportDataOf(salesTallyOf(live, range), range, expenses, inventory);
}

ReportData reportDataOf(const SalesTally &tally, const DateRange &range, const ExpensesRepository &expenses,
                        const InventoryRepository &inventory) {
    ReportData d;
    d.from = range.from;
    d.to = range.to;
    const DateTime from = range.from.toLocal();
    const DateTime to = range.to.toLocal();
    d.isSingleDay = from.year() == to.year() && from.month() == to.month() && from.day() == to.day();
    static_cast<OrderTypeSales &>(d) = tally.sales;
    d.totalOrders = tally.bills;
    d.avgOrderValue = d.totalOrders > 0 ? d.totalSales / double(d.totalOrders) : 0;

    d.totalExpenses = expenses.getTotalExpensesRange(range.from, range.to);
    KeyedAmounts<double> byCategory;
    for (const auto &expense : expenses.getByDateRange(range.from, range.to))
        byCategory.add(expense->category, expense->amount);
    d.expensesByCategory = byCategory.entries;
    d.stockUsedCost = inventory.getConsumptionCostRange(range.from, range.to);
    d.stockUsedByCategory = inventory.getConsumptionBreakdownRange(range.from, range.to);

    d.allItems = tally.items;
    d.topItems.assign(d.allItems.begin(), d.allItems.begin() + std::min<std::size_t>(15, d.allItems.size()));
    d.paymentBreakdown = tally.paymentBreakdown;
    d.vegNonVeg = tally.vegNonVeg;
    if (d.isSingleDay) {
        for (int h = 0; h < 24; ++h) d.hourlySales.emplace_back(h, tally.hourlySales[size_t(h)]);
        d.peakHour = tally.peakHour;
    } else {
        d.dailySales = tally.dailySales;
    }
    return d;
}

KeyedAmounts<double> cardBrandBreakdownOf(const BillRepository::Bills &live) {
    return DayTotals::of(live).cardBrands();
}

}  // namespace features::reports
