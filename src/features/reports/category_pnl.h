#pragma once

// The profit and loss statement, the sales by menu category and the last six months' sales.

#include "features/reports/counter_report.h"

#include <QString>

#include <vector>

namespace features::reports {

struct PnlStatement {
    double revenue = 0;        // sales less tax
    double foodCost = 0;       // stock used
    double grossProfit = 0;
    double labour = 0;         // the "Salary" expenses
    double otherExpenses = 0;  // every other expense
    double netProfit = 0;
    bool operator==(const PnlStatement &) const = default;
};
PnlStatement pnlStatementOf(double totalSales, double totalTax, double stockUsedCost,
                            const std::vector<std::pair<QString, double>> &expensesByCategory);

struct CategorySalesRow {
    QString name;
    int64_t qty = 0;
    double revenue = 0;
    bool operator==(const CategorySalesRow &) const = default;
};
// By category name (a line without one under "Other"), highest revenue first.
// From what each menu item's lines sold, every line of the bills passed in (`SalesTally::byMenuItem`).
std::vector<CategorySalesRow> categorySalesOf(const std::vector<MenuItemSales> &sales,
                                              const std::vector<Category> &categories, const std::vector<MenuItem> &items);

struct MonthlySalesRow {
    DateTime month;  // local midnight of the month's first day
    int64_t orders = 0;
    double sales = 0;
    bool operator==(const MonthlySalesRow &) const = default;
};
// The six months up to the current one, oldest first, from every live bill on the device.
std::vector<MonthlySalesRow> monthlyCompareOf(const DateTime &now);

}  // namespace features::reports
