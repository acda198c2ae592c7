#pragma once

// What each billing counter took, from the period's bills; the bill lines' value per kitchen
// station, and the stock of the tracked menu items against what the period sold, from what the
// period's lines sold per menu item.

#include "core/billing/counter_takings.h"
#include "models/bill.h"
#include "features/reports/sales_tally.h"
#include "models/menu.h"

#include <QString>

#include <memory>
#include <vector>

struct RestaurantSettings;

namespace features::reports {

using ReportBillList = std::vector<std::shared_ptr<Bill>>;

struct BillingCounterRow : counter_takings::Takings {
    QString key;    // "1".."9", "W" or "?"
    QString label;  // "Counter <n>", "Windows Till", "Unknown"
    bool includesWindowsTill = false;
    bool operator==(const BillingCounterRow &) const = default;
};

struct BillingCounterReport {
    std::vector<BillingCounterRow> rows;
    double totalSales = 0;
    int64_t totalBills = 0;
    double pendingTotal = 0;
    int64_t pendingCount = 0;
    double headerTotalSales() const { return totalSales + pendingTotal; }
    bool operator==(const BillingCounterReport &) const = default;
};

// The counter a bill was taken at: its counterId, else the series marker of its number.
QString billingCounterKeyOf(const Bill &bill, const QString &billPrefix);
// The row a key counts in: with two or more counters the single-till series "W" folds into "1".
QString billingCounterGroupKey(const QString &key, bool severalCounters);
QString billingCounterLabelOf(const QString &key);
// Counters 1 to 9 first, then "W" (10), then "?" and anything else (11).
int billingCounterOrder(const QString &key);

BillingCounterReport billingCounterReportOf(const ReportBillList &live, const ReportBillList &voided,
                                            const RestaurantSettings &settings);
// The same from the counters' takings at hand (told apart under the settings' bill prefix).
BillingCounterReport billingCounterReportOf(counter_takings::Slots counters, const RestaurantSettings &settings);

struct CounterSales {
    QString counter;  // the kitchen station in capitals, or "KITCHEN"
    double revenue = 0;
    int64_t quantity = 0;
    bool operator==(const CounterSales &) const = default;
};

struct CounterReport {
    std::vector<CounterSales> rows;  // highest revenue first
    double totalRevenue = 0;
    bool operator==(const CounterReport &) const = default;
};

// A category's station: its counter trimmed in capitals, "KITCHEN" when blank.
QString stationOfCategory(const Category &category);
// From what each menu item's lines of bills not cancelled sold (`SalesTally::byMenuItem`).
CounterReport counterReportOf(const std::vector<MenuItemSales> &sales, const std::vector<Category> &categories,
                              const std::vector<MenuItem> &items);

struct StockRow {
    QString name;
    QString counter;
    int64_t stock = 0;
    int64_t sold = 0;
    bool operator==(const StockRow &) const = default;
};
// The tracked items, lowest stock first.
std::vector<StockRow> stockReportOf(const std::vector<MenuItemSales> &sales, const std::vector<Category> &categories,
                                    const std::vector<MenuItem> &items);

}  // namespace features::reports
