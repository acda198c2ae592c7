/*
 * Turns the last sync time and the failed flag into the icon, colour choice and wording of one
 * status line. The cases are tried in order and the first match wins: no sync yet, a failed
 * refresh, a stale sync, then fresh.
 */
#include "features/local_data/bill_freshness.h"

namespace features::local_data {

namespace {

constexpr int64_t staleAfterMicros = 600LL * 1'000'000;

// The local hour and minute, two digits each.
QString hourMinute(const DateTime &at) {
    const DateTime local = at.toLocal();
    return QStringLiteral("%1:%2")
        .arg(local.hour(), 2, 10, QLatin1Char('0'))
        .arg(local.minute(), 2, 10, QLatin1Char('0'));
}

}  // namespace

// A sync time later than `now` gives a negative age and so counts as fresh.
bool BillFreshness::isStale(const DateTime &now) const {
    return !lastSyncAt || now.microsecondsSinceEpoch() - lastSyncAt->microsecondsSinceEpoch() > staleAfterMicros;
}

BillFreshnessRow billFreshnessRow(const BillFreshness &freshness, const DateTime &now) {
    using Icon = BillFreshnessRow::Icon;
    // Must come first, since the code below dereferences lastSyncAt. A failed first refresh
    // therefore shows this text too, not the failure one.
    if (!freshness.lastSyncAt)
        return {Icon::cloudOff, true, true,
                QStringLiteral("Showing this device's bills only — pull down to load the rest.")};
    const QString time = hourMinute(*freshness.lastSyncAt);
    if (freshness.failed)
        return {Icon::cloudOff, true, true,
                QStringLiteral("Could not refresh. Showing bills from %1 — other tills may have rung more since.")
                    .arg(time)};
    if (freshness.isStale(now))
        return {Icon::clock, true, false, QStringLiteral("Last updated %1 — pull down to refresh").arg(time)};
    return {Icon::cloudDone, false, false, QStringLiteral("Updated %1").arg(time)};
}

}  // namespace features::local_data
