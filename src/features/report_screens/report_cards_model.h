#pragma once

// The figures of the report cards, charts and tiles as plain values: chart columns, payment rows,
// shares and the texts of the billing-counter, kitchen-station and stock tiles.

#include "core/theme/icon.h"
#include "features/reports/counter_report.h"
#include "features/reports/report_data.h"
#include "models/keyed_amounts.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

class RegionConfig;

namespace features::report_screens {

// ---- charts ------------------------------------------------------------------------------------

inline constexpr double kChartBarMax = 110;

struct ChartColumn {
    QString axisLabel;  // the hour or the day of the month
    double value = 0;
    double barHeight = 0;  // logical pixels
    bool peak = false;     // carries the money label and the glow
    bool operator==(const ChartColumn &) const = default;
};

// max(2, value / maximum × 110).
double chartBarHeight(double value, double maximum);
// The 24 hours, each drawn (a missing hour at 0); none when no hour sold anything. Only the
// hour `peakHour` is a peak, and only when it sold something.
std::vector<ChartColumn> hourlyColumns(const std::vector<std::pair<int, double>> &hourly, int peakHour);
// One column per day, oldest first; every day that reaches the maximum is a peak.
std::vector<ChartColumn> dailyColumns(const std::vector<features::reports::DaySales> &daily);

// ---- breakdown cards ---------------------------------------------------------------------------

struct BreakdownRow {
    QString key;
    QString icon;
    std::optional<Icon::Name> glyph;  // drawn in place of the colour dot
    QColor color;
    double amount = 0;
    double fill = 0;  // 0 to 1
};

// Cash, UPI (India always, elsewhere only when taken), Card, then every other method above 0.
std::vector<BreakdownRow> paymentRows(const KeyedAmounts<double> &breakdown, double total, bool upiEnabled);
// Largest first, all orange, each with its category's icon when `iconOf` is given.
std::vector<BreakdownRow> categoryRows(const std::vector<std::pair<QString, double>> &breakdown, double total,
                                       Icon::Name (*iconOf)(const QString &) = nullptr);
// A delivery partner's label as the payment breakdown files its settlements.
bool isAggregatorLabel(const QString &key);

struct VegShare {
    int64_t vegPercent = 0;
    int64_t nonVegPercent = 0;
};
// By quantity, not revenue.
VegShare vegShare(const features::reports::VegNonVeg &split);

// Rank 1 accent, 2 warning, 3 blue, later muted.
QColor rankColor(int rank);

// ---- tiles -------------------------------------------------------------------------------------

struct BillingCounterTexts {
    QString header;      // "<n> bills  ·  <m> counters"
    QString footnote;    // empty without unsettled pay-later money
};
BillingCounterTexts billingCounterTexts(const features::reports::BillingCounterReport &report,
                                        const RegionConfig &region);

struct BillingCounterRowTexts {
    double fill = 0;
    QString summary;
    QString payments;
    QString exceptions;  // empty: no line
};
BillingCounterRowTexts billingCounterRowTexts(const features::reports::BillingCounterRow &row, double totalSales,
                                              const RegionConfig &region);

struct StockStatus {
    QString word;
    QColor color;
    QColor border;
};
StockStatus stockStatus(int64_t stockLeft);

// ---- item list ---------------------------------------------------------------------------------

inline constexpr int kTopItems = 15;
// How many item tiles show, and the button's text (empty: no button).
struct ItemListView {
    int shown = 0;
    QString button;
};
ItemListView itemListView(int rows, bool showAll);

}  // namespace features::report_screens
