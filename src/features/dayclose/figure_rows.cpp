/*
 * Chooses, orders and words the money rows for sales and drawer variance. The partner and
 * custom-method helpers append to a list the caller has started, so the place of the call fixes
 * where their rows land. Variance text and colour both come from varianceTone, which keeps them in
 * agreement.
 */
#include "features/dayclose/figure_rows.h"

#include "core/printer/z_report.h"
#include "core/region/region_config.h"
#include "models/order_status.h"

#include <cmath>

namespace features::dayclose {

void addPartnerRows(FigureRows &rows, const KeyedAmounts<double> &aggregatorSales, const QString &suffix) {
    // Walks the fixed partner list, not the stored amounts, so the order is stable and an amount
    // under a key outside that list gets no row.
    for (const QString &partner : z_report::partnerOrder()) {
        const double amount = aggregatorSales.value(partner);
        if (amount > 0) rows.push_back(FigureRow::money(OrderChannel::label(partner) + suffix, amount));
    }
}

void addCustomRows(FigureRows &rows, const KeyedAmounts<double> &customSales) {
    for (const auto &[method, amount] : customSales.entries)
        if (amount > 0) rows.push_back(FigureRow::money(method, amount));
}

// Cash and card appear even at 0, most other methods only above 0. The total is the caller's
// figure and is not added up from the rows.
FigureRows salesRows(const SessionSales &s, double totalSales, const RegionConfig &region, bool full) {
    FigureRows rows{FigureRow::money(QStringLiteral("Cash"), s.cashSales),
                    FigureRow::money(QStringLiteral("Card"), s.cardSales)};
    if (region.upiEnabled || s.upiSales > 0) rows.push_back(FigureRow::money(QStringLiteral("UPI"), s.upiSales));
    if (s.codSales > 0) rows.push_back(FigureRow::money(QStringLiteral("Delivery COD"), s.codSales));
    if (s.creditSales > 0) rows.push_back(FigureRow::money(QStringLiteral("Credit (unpaid)"), s.creditSales));
    addPartnerRows(rows, s.aggregatorSales, QStringLiteral(" (settle)"));
    addCustomRows(rows, s.customSales);
    rows.push_back(FigureRow::divider());
    rows.push_back(FigureRow::money(QStringLiteral("Total sales"), totalSales, true));
    rows.push_back(FigureRow::money(region.taxName + QStringLiteral(" collected"), s.vatCollected));
    // Tips come below the total because they are not part of it. The card share is nested: with
    // tips 5 and card tips 3, a full report shows both rows, otherwise only the 5.
    if (s.tips > 0) {
        rows.push_back(FigureRow::money(QStringLiteral("Tips (not in sales)"), s.tips));
        if (full && s.cardTips > 0)
            rows.push_back(FigureRow::money(QStringLiteral("  of which card tips"), s.cardTips));
    }
    if (full && s.discounts > 0) rows.push_back(FigureRow::money(QStringLiteral("Discounts"), s.discounts));
    rows.push_back(
        FigureRow::plain(QStringLiteral("Bills / Voids"),
                         QString::number(s.billCount) + QStringLiteral(" / ") + QString::number(s.voidCount)));
    return rows;
}

QString varianceText(double variance, const RegionConfig &region, bool by) {
    const VarianceTone tone = varianceTone(variance);
    if (tone == VarianceTone::balanced) return QStringLiteral("Balanced");
    const QString word = tone == VarianceTone::over ? QStringLiteral("Over ") : QStringLiteral("Short ");
    // The word carries the direction, so the amount is shown without a sign: a short variance of
    // -3 becomes "Short by" and the money text for 3.
    return word + (by ? QStringLiteral("by ") : QString()) + region.money(std::abs(variance));
}

FigureRow varianceRow(const QString &label, double variance, const RegionConfig &region, bool bold, bool by) {
    FigureRow row = FigureRow::plain(label, varianceText(variance, region, by), bold);
    // FigureRow::plain leaves the tone unset, so it has to be added afterwards.
    row.tone = varianceTone(variance);
    return row;
}

}  // namespace features::dayclose
