#pragma once

// Everything the sales report, the kitchen stations, the stock and the categories take from a
// period's bill lines, read in one pass: the lines of a month lie scattered in memory, and each
// further walk over them costs as much as the first.

#include "core/database/repositories/bill_statistics.h"
#include "features/reports/report_period.h"

#include <QString>

#include <array>
#include <vector>

namespace features::reports {

// What one menu item's lines sold, quantity × parcel sets and total with add-ons.
struct MenuItemSales {
    QString menuItemId;
    bill_stats::LineFigures all;   // every line of the bills passed in
    bill_stats::LineFigures sold;  // lines of bills not cancelled
    bool anySold = false;          // such a line was met
    bool operator==(const MenuItemSales &) const = default;
};

// What the bills themselves add up to, by order type.
struct OrderTypeSales {
    double totalSales = 0;
    double totalTax = 0;
    double totalDiscount = 0;
    double diningSales = 0;
    double parcelSales = 0;
    int64_t diningOrders = 0;
    int64_t parcelOrders = 0;
    double deliverySales = 0;  // the restaurant's own deliveries, not the partners'
    double pickupSales = 0;
    int64_t deliveryOrders = 0;
    int64_t pickupOrders = 0;
};

struct SalesTally {
    int64_t bills = 0;
    OrderTypeSales sales;
    KeyedAmounts<double> paymentBreakdown;
    bill_stats::VegNonVeg vegNonVeg;
    std::vector<bill_stats::ItemSales> items;  // the best sellers, most sold first
    std::array<double, 24> hourlySales{};
    int peakHour = 0;
    std::vector<bill_stats::DaySales> dailySales;  // the range's days, then days outside it
    std::vector<MenuItemSales> byMenuItem;         // in the order first met
};

// The figures of `live` (a period's or shift's live bills) for the days of `range`.
SalesTally salesTallyOf(const BillRepository::Bills &live, const DateRange &range);

}  // namespace features::reports
