/*
 * Works out what the report cards display: bar heights, fill fractions, colours, labels and
 * ready-made sentences. The functions are independent, keep no state and return plain values for a
 * view to draw. Fractions for bars are held between 0 and 1, and divisions are guarded against a
 * zero total, so an empty period needs no special care from the caller. Money is formatted through
 * the RegionConfig passed in, which also decides whether UPI is shown when it has no takings.
 */
#include "features/report_screens/report_cards_model.h"

#include "core/region/region_config.h"
#include "core/theme/app_colors.h"
#include "features/report_screens/reports_screen_model.h"
#include "models/order_status.h"

#include <algorithm>

namespace features::report_screens {

double chartBarHeight(double value, double maximum) {
    // Written as a negated comparison so that NaN is caught along with zero and negative maxima.
    if (!(maximum > 0)) return 2;
    // A value of 50 with a maximum of 200 gets a quarter of kChartBarMax. The floor of 2 keeps a
    // column visible for a zero or very small value.
    return std::max(2.0, value / maximum * kChartBarMax);
}

std::vector<ChartColumn> hourlyColumns(const std::vector<std::pair<int, double>> &hourly, int peakHour) {
    double byHour[24] = {};
    double maximum = 0;
    for (const auto &[hour, value] : hourly) {
        // Hours outside 0 to 23 are skipped, since they would index past the array.
        if (hour < 0 || hour > 23) continue;
        // Assigns and doesn't add: if an hour comes twice, the later entry counts.
        byHour[hour] = value;
    }
    for (double v : byHour) maximum = std::max(maximum, v);
    // Without a positive value there is no chart at all, rather than 24 stubs. Otherwise the
    // result has 24 columns, with zero for the hours not given.
    if (!(maximum > 0)) return {};
    std::vector<ChartColumn> columns;
    columns.reserve(24);
    for (int h = 0; h < 24; ++h) {
        const double v = byHour[h];
        // The peak hour is the caller's choice and is not worked out here; it is highlighted only
        // if that hour has sales.
        columns.push_back({QString::number(h), v, chartBarHeight(v, maximum), h == peakHour && v > 0});
    }
    return columns;
}

std::vector<ChartColumn> dailyColumns(const std::vector<features::reports::DaySales> &daily) {
    // Sorts a copy, as the caller's days may come in any order and must stay untouched.
    auto days = daily;
    std::stable_sort(days.begin(), days.end(), [](const auto &a, const auto &b) { return a.day.isBefore(b.day); });
    double maximum = 0;
    for (const auto &d : days) maximum = std::max(maximum, d.amount);
    if (!(maximum > 0)) return {};
    std::vector<ChartColumn> columns;
    columns.reserve(days.size());
    for (const auto &d : days)
        columns.push_back({QString::number(d.day.toLocal().day()), d.amount, chartBarHeight(d.amount, maximum),
                           d.amount == maximum && d.amount > 0});
    return columns;
}

// Compares display labels and not channel ids, because the payment breakdown is keyed by label.
// Changing a label therefore also changes which rows count as aggregators.
bool isAggregatorLabel(const QString &key) {
    for (const QString &id : OrderChannel::aggregators())
        if (OrderChannel::label(id) == key) return true;
    return false;
}

namespace {

BreakdownRow paymentRow(const QString &key, double amount, double total) {
    // Icon and colour for a key that none of the tests below recognise.
    QString icon = QStringLiteral("accountBalance");
    QColor color(0x8B5CF6);
    if (key == QLatin1String("Cash")) icon = QStringLiteral("payments"), color = AppColors::cashGreen();
    else if (key == QLatin1String("UPI")) icon = QStringLiteral("phoneAndroid"), color = AppColors::violet();
    else if (key == QLatin1String("Card")) icon = QStringLiteral("creditCard"), color = AppColors::cardBlue();
    else if (key == QLatin1String("Credit")) icon = QStringLiteral("wallet"), color = AppColors::creditAmber();
    else if (key == QLatin1String("Pending")) icon = QStringLiteral("schedule"), color = AppColors::pending();
    else if (isAggregatorLabel(key)) icon = QStringLiteral("storefront"), color = AppColors::teal();
    // An amount of 30 in a total of 120 fills 0.25. The clamp keeps a negative amount at 0 and one
    // larger than the total at 1.
    const double fill = total > 0 ? std::clamp(amount / total, 0.0, 1.0) : 0;
    return {key, icon, std::nullopt, color, amount, fill};
}

}  // namespace

// Cash and Card get a row even at zero, so the card keeps its basic shape. UPI appears when the
// region uses it or when it has takings anyway, and the other methods follow in the order of the
// breakdown if their amount is positive.
std::vector<BreakdownRow> paymentRows(const KeyedAmounts<double> &breakdown, double total, bool upiEnabled) {
    auto amountOf = [&](const QString &key) { return breakdown.value(key); };
    std::vector<BreakdownRow> rows;
    rows.push_back(paymentRow(QStringLiteral("Cash"), amountOf(QStringLiteral("Cash")), total));
    if (upiEnabled || amountOf(QStringLiteral("UPI")) > 0)
        rows.push_back(paymentRow(QStringLiteral("UPI"), amountOf(QStringLiteral("UPI")), total));
    rows.push_back(paymentRow(QStringLiteral("Card"), amountOf(QStringLiteral("Card")), total));
    for (const auto &[key, amount] : breakdown.entries) {
        // These three were dealt with above; without the skip they would be listed twice.
        if (key == QLatin1String("Cash") || key == QLatin1String("UPI") || key == QLatin1String("Card")) continue;
        if (amount > 0) rows.push_back(paymentRow(key, amount, total));
    }
    return rows;
}

std::vector<BreakdownRow> categoryRows(const std::vector<std::pair<QString, double>> &breakdown, double total,
                                       Icon::Name (*iconOf)(const QString &)) {
    auto sorted = breakdown;
    // Largest amount first; the stable sort leaves equal amounts in the order they came.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    std::vector<BreakdownRow> rows;
    for (const auto &[key, amount] : sorted) {
        BreakdownRow row{key, QStringLiteral("receipt"), std::nullopt, AppColors::deepOrange(), amount,
                         total > 0 ? std::clamp(amount / total, 0.0, 1.0) : 0};
        // iconOf may be null, and then the row has no glyph, just the icon name "receipt".
        if (iconOf) row.glyph = iconOf(key);
        rows.push_back(std::move(row));
    }
    return rows;
}

VegShare vegShare(const features::reports::VegNonVeg &split) {
    // The shares go by quantity sold and not by money: 30 and 10 are measured against 40. With
    // nothing sold, the default VegShare is returned and no division takes place.
    const int64_t all = split.veg.qty + split.nonVeg.qty;
    if (all < 1) return {};
    return {sharePercent(double(split.veg.qty), double(all)), sharePercent(double(split.nonVeg.qty), double(all))};
}

// Ranks count from 1; zero and anything past third place get the muted colour.
QColor rankColor(int rank) {
    if (rank == 1) return AppColors::neonGreen();
    if (rank == 2) return AppColors::warning();
    if (rank == 3) return AppColors::cardBlue();
    return AppColors::textMuted();
}

BillingCounterTexts billingCounterTexts(const features::reports::BillingCounterReport &report,
                                        const RegionConfig &region) {
    BillingCounterTexts texts;
    texts.header = countOf(report.totalBills, QStringLiteral("bill")) + QStringLiteral("  ·  ") +
                   countOf(int64_t(report.rows.size()), QStringLiteral("counter"));
    // The sentence adds the two sums, for instance 900 + 100 = 1000, so totalSales must not
    // already contain the pending bills. With nothing pending the footnote stays empty.
    if (report.pendingTotal > 0)
        texts.footnote = QStringLiteral("Counter takings ") + region.money(report.totalSales) +
                         QStringLiteral("  +  pay later not yet settled ") + region.money(report.pendingTotal) +
                         QStringLiteral(" (") + countOf(report.pendingCount, QStringLiteral("bill")) +
                         QStringLiteral(")  =  Total Sales ") + region.money(report.totalSales + report.pendingTotal) +
                         QStringLiteral(". An unsettled bill sits in no drawer yet — it counts on the counter that "
                                        "settles it, which is what keeps each row equal to that counter's Z-report.");
    return texts;
}

BillingCounterRowTexts billingCounterRowTexts(const features::reports::BillingCounterRow &row, double totalSales,
                                              const RegionConfig &region) {
    BillingCounterRowTexts texts;
    // In percent: 250 of 1000 gives 25, which the next line turns into a fill of 0.25. Without
    // sales in total it is 0.
    const double share = totalSales > 0 ? row.sales / totalSales * 100 : 0;
    texts.fill = std::clamp(share / 100, 0.0, 1.0);
    const double average = row.bills > 0 ? row.sales / double(row.bills) : 0;
    texts.summary = countOf(row.bills, QStringLiteral("bill")) + QStringLiteral("  ·  avg ") + region.money(average) +
                    QStringLiteral("  ·  ") + QString::number(sharePercent(row.sales, totalSales)) +
                    QStringLiteral("% of sales");
    if (row.includesWindowsTill) texts.summary += QStringLiteral("  ·  incl. Windows till");
    // Cash and Card are listed even at zero, the other methods only with a positive amount, except
    // that UPI also shows whenever the region has it enabled.
    QStringList payments{QStringLiteral("Cash ") + region.money(row.cash), QStringLiteral("Card ") + region.money(row.card)};
    if (region.upiEnabled || row.upi > 0) payments << QStringLiteral("UPI ") + region.money(row.upi);
    if (row.credit > 0) payments << QStringLiteral("Credit ") + region.money(row.credit);
    if (row.cod > 0) payments << QStringLiteral("COD ") + region.money(row.cod);
    if (row.online > 0) payments << QStringLiteral("Online ") + region.money(row.online);
    if (row.other > 0) payments << QStringLiteral("Other ") + region.money(row.other);
    texts.payments = payments.join(QStringLiteral("   "));
    QStringList exceptions;
    if (row.pendingCount > 0)
        exceptions << QStringLiteral("pay later %1 (%2)").arg(row.pendingCount).arg(region.money(row.pendingTotal));
    if (row.discounts > 0) exceptions << QStringLiteral("discounts ") + region.money(row.discounts);
    if (row.voidCount > 0)
        exceptions << QStringLiteral("voided %1 (%2)").arg(row.voidCount).arg(region.money(row.voidTotal));
    // With no pending bills, discounts or voids the list is empty, and so is this text.
    texts.exceptions = exceptions.join(QStringLiteral("   ·   "));
    return texts;
}

// Zero and negative stock are "Out", 1 to 5 is "Low", and 6 or more is "OK". The first test must
// come before the second, which would otherwise take in the empty ones too. The border is a
// fainter copy of the status colour, except for "OK", which uses the normal surface border.
StockStatus stockStatus(int64_t stockLeft) {
    if (stockLeft < 1) {
        QColor border = AppColors::error();
        border.setAlphaF(0.4);
        return {QStringLiteral("Out"), AppColors::error(), border};
    }
    if (stockLeft <= 5) {
        QColor border = AppColors::warning();
        border.setAlphaF(0.3);
        return {QStringLiteral("Low"), AppColors::warning(), border};
    }
    return {QStringLiteral("OK"), AppColors::neonGreen(), AppColors::surfaceBorder()};
}

ItemListView itemListView(int rows, bool showAll) {
    ItemListView view;
    // std::min() keeps the count within the rows there are when the list is shorter than
    // kTopItems.
    view.shown = showAll ? rows : std::min(rows, kTopItems);
    // Up to kTopItems rows are visible anyway, so the button text stays empty. The 15 in the label
    // is written out and has to be changed together with kTopItems.
    if (rows > kTopItems)
        view.button = showAll ? QStringLiteral("SHOW TOP 15") : QStringLiteral("SHOW ALL %1 ITEMS").arg(rows);
    return view;
}

}  // namespace features::report_screens
