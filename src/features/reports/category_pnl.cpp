/*
 * Turns sales, tax, stock and expense figures into a profit and loss statement, per-item sales
 * into rows by menu category, and the stored day totals into six monthly rows. The first two work
 * only on what they are given. The monthly comparison reads the shared DayTotalsBook of the bills
 * box instead.
 */
#include "features/reports/category_pnl.h"

#include "core/database/database_service.h"
#include "core/billing/day_totals_book.h"
#include "core/utils/text_hash.h"

#include <QHash>

#include <algorithm>

namespace features::reports {

// Sales of 1050 with 50 tax, 300 of stock, 200 "Salary" and 100 of rent give revenue 1000, gross
// profit 700 and net profit 400.
PnlStatement pnlStatementOf(double totalSales, double totalTax, double stockUsedCost,
                            const std::vector<std::pair<QString, double>> &expensesByCategory) {
    PnlStatement p;
    p.revenue = totalSales - totalTax;
    p.foodCost = stockUsedCost;
    p.grossProfit = p.revenue - p.foodCost;
    for (const auto &[category, amount] : expensesByCategory) {
        if (category == QLatin1String("Salary")) p.labour += amount;
        else p.otherExpenses += amount;
    }
    p.netProfit = p.grossProfit - p.labour - p.otherExpenses;
    return p;
}

std::vector<CategorySalesRow> categorySalesOf(const std::vector<MenuItemSales> &sales,
                                              const std::vector<Category> &categories, const std::vector<MenuItem> &items) {
    QHash<QString, QString> categoryName;
    for (const auto &c : categories) categoryName.insert(c.id, c.name);
    QHash<QString, QString> itemCategory;
    // An item whose category id is unknown goes under "Other", as does a sold item that is no
    // longer in the menu list.
    for (const auto &item : items) itemCategory.insert(item.id, categoryName.value(item.categoryId, QStringLiteral("Other")));
    std::vector<CategorySalesRow> rows;
    utils::TextMap<size_t> rowOf;
    for (const MenuItemSales &item : sales) {
        const QString name = itemCategory.value(item.menuItemId, QStringLiteral("Other"));
        // Rows are keyed by name, not by category id, so two categories of the same name share one
        // row.
        CategorySalesRow &row = utils::rowFor(rows, rowOf, name, [&] { return CategorySalesRow{name, 0, 0}; });
        row.revenue += item.all.revenue;
        row.qty += item.all.qty;
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.revenue > b.revenue; });
    return rows;
}

std::vector<MonthlySalesRow> monthlyCompareOf(const DateTime &now) {
    const DateTime local = now.toLocal();
    // The month may fall below 1 here: in March it is 3 - 5 = -2, which has to roll back to
    // October of the year before.
    const DateTime first = DateTime::local(local.year(), local.month() - 5, 1);
    const DateTime afterLast = DateTime::local(local.year(), local.month() + 1, 1);
    std::vector<MonthlySalesRow> rows;
    for (int i = 0; i < 6; ++i) rows.push_back({DateTime::local(first.year(), first.month() + i, 1), 0, 0});
    // Each month added up from its days' totals.
    DayTotalsBook &book = DayTotalsBook::of(DatabaseService::billsBox());
    for (int i = 0; i < 6; ++i) {
        const DateTime next = i < 5 ? rows[size_t(i) + 1].month : afterLast;
        // Steps by calendar day rather than by 24 hours, so each step lands on a local midnight
        // even when the clocks change.
        for (DateTime day = rows[size_t(i)].month; day.isBefore(next);
             day = DateTime::local(day.year(), day.month(), day.day() + 1)) {
            const auto totals = book.day(day);
            rows[size_t(i)].sales += totals->sales().totalSales;
            rows[size_t(i)].orders += totals->bills();
        }
    }
    return rows;
}

}  // namespace features::reports
