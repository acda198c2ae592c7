/*
 * Holds the plain rules behind the bill settings screen: which letters a prefix keeps, how the
 * last bill number is put together and who gets a counter card.
 */
#include "features/settings/bill_settings_model.h"

#include "core/billing/counter_series.h"
#include "models/settings_rules.h"

namespace features::settings {

QString filterBillPrefix(const QString &text) {
    QString kept;
    for (const QChar c : text) {
        // The limit counts kept letters, not typed ones: "Z-12rbxyq" gives "Zrbxy", with the case
        // left as typed.
        if (kept.size() == 5) break;
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            kept += c;
    }
    return kept;
}

QString lastBillNumber(const RestaurantSettings &settings) {
    const CounterSeries series = CounterSeries::active(settings);
    return formatBillNumber(settings, series.readCounter(settings), series.marker);
}

CounterCardKind counterCardFor(const std::optional<QString> &role, int64_t billingCounters) {
    if (!role) return CounterCardKind::none;
    if (*role == QLatin1String("admin")) return CounterCardKind::owner;
    // For these roles a count of 1 is the same as counters being off.
    if ((*role == QLatin1String("cashier") || *role == QLatin1String("manager")) && billingCounters >= 2)
        return CounterCardKind::device;
    return CounterCardKind::none;
}

}  // namespace features::settings
