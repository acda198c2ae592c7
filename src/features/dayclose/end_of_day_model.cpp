/*
 * Turns closed shifts, a filed day and live bill figures into the cards and sentences shown around
 * an end of day. The functions keep no state: time, region and figures come in as arguments, and
 * formatted values go out. Shift lists are read by their front element for the starting date, so
 * they must arrive with the earliest shift first. The end-of-day card runs the shifts through the
 * same DayClose summing type that a filed day uses, and the day-closed card compares such a filed
 * day with the live sales.
 */
#include "features/dayclose/end_of_day_model.h"

#include "core/billing/series_labels.h"
#include "core/printer/ticket_dates.h"
#include "core/region/region_config.h"
#include "features/dayclose/shift_close_model.h"

#include <QDate>

#include <cmath>

namespace features::dayclose {

namespace {

QString plural(int64_t count) {
    return count == 1 ? QString() : QStringLiteral("s");
}

// Dates are taken in local time; the same instant in UTC can fall on the neighbouring day.
QDate localDate(const DateTime &when) {
    const DateTime local = when.toLocal();
    return QDate(local.year(), local.month(), local.day());
}

QString counterLabels(const QStringList &counterIds) {
    QStringList labels;
    for (const QString &id : counterIds) labels << counterLabel(id);
    return labels.join(QStringLiteral(", "));
}

}  // namespace

// The day belongs to the opening, not the closing: a shift opened on 3 March at 22:00 and closed
// at 01:00 is keyed with 03-03. Zero padding to 4, 2 and 2 digits makes the keys sort as text in
// date order.
QString businessDateKey(const std::vector<CashSession> &shifts, const DateTime &now) {
    const QDate date = localDate(shifts.empty() ? now : shifts.front().openedAt);
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

EndOfDayCard endOfDayCardOf(const std::vector<CashSession> &pending, const DateTime &now, const RegionConfig &region) {
    // Only a preview for the card's figures, so no closer's name is given.
    const DayClose preview = DayClose::fromClosedSessions(pending, QString(), businessDateKey(pending, now));
    EndOfDayCard card;
    const auto k = int64_t(pending.size());
    card.line = QStringLiteral("Consolidate today’s %1 shift%2 into one final report.").arg(k).arg(plural(k));
    card.rows = {FigureRow::money(QStringLiteral("Total sales"), preview.totalSales, true),
                 FigureRow::money(QStringLiteral("Cash"), preview.cashSales),
                 FigureRow::money(QStringLiteral("Card"), preview.cardSales)};
    // UPI is listed where the region uses it, even at 0, and elsewhere only if money was taken
    // that way, so that no amount drops out of sight.
    if (region.upiEnabled || preview.upiSales > 0)
        card.rows.push_back(FigureRow::money(QStringLiteral("UPI"), preview.upiSales));
    if (preview.creditSales > 0) card.rows.push_back(FigureRow::money(QStringLiteral("Credit"), preview.creditSales));
    addPartnerRows(card.rows, preview.aggregatorSales, QString());
    addCustomRows(card.rows, preview.customSales);
    if (preview.vatCollected > 0) card.rows.push_back(FigureRow::money(region.taxName, preview.vatCollected));
    // Zero also gets the plus sign; the colour is decided separately by varianceTone.
    card.varianceText = (preview.variance >= 0 ? QStringLiteral("+") : QString()) + region.money(preview.variance);
    card.tone = varianceTone(preview.variance);
    return card;
}

QString driftNoticeText(const DayClose &day, const LiveSales &live, const RegionConfig &region) {
    // Amounts less than 0.005 apart count as equal, which absorbs floating-point noise: 100.00
    // against 100.004 is no drift. The bill count must match too, so a removed bill worth 0 is
    // still reported.
    if (std::abs(day.totalSales - live.total) < 0.005 && day.billCount == live.count) return {};
    QString text = QStringLiteral("Bills changed after this day was closed. ");
    // With 12 bills frozen and 10 live, gone is 2 and the extra sentence appears. If bills were
    // added, or one was removed and another added, gone is 0 or less and only the totals are
    // compared.
    const int64_t gone = day.billCount - live.count;
    if (gone >= 1) text += QStringLiteral("%1 bill(s) voided or removed since — ").arg(gone);
    text += QStringLiteral(
                "these shifts now total %1 (%2 bills) against the %3 (%4) frozen at close. Reports shows "
                "the live figure; the close keeps what the drawer was counted against.")
                .arg(region.money(live.total))
                .arg(live.count)
                .arg(region.money(day.totalSales))
                .arg(day.billCount);
    return text;
}

DayClosedCard dayClosedCardOf(const DayClose &day, const LiveSales &live, const RegionConfig &region) {
    DayClosedCard card;
    card.totalSales = day.totalSales;
    // The plural ending and the name go in through one two-argument call, which substitutes both
    // in a single pass, so a "%1" inside a name is left as typed.
    card.line = QStringLiteral("%1 shift%2 · closed by %3 · open a shift to start a new day")
                    .arg(day.shiftCount)
                    .arg(plural(day.shiftCount), day.closedBy.isEmpty() ? QStringLiteral("—") : day.closedBy);
    card.drift = driftNoticeText(day, live, region);
    return card;
}

// Adds up each bill's full total; every pointer in the list must be non-null.
QString pendingBillsText(const std::vector<std::shared_ptr<Bill>> &pending, const RegionConfig &region) {
    double worth = 0;
    for (const auto &bill : pending) worth += bill->total;
    return QStringLiteral(
               "%1 bill(s) worth %2 are still unpaid — settle or void them in Cashier → Pending before "
               "closing the day.")
        .arg(pending.size())
        .arg(region.money(worth));
}

QString closedSeatsNoteText(int64_t count) {
    return QStringLiteral("Note: %1 closed seat(s) are still waiting for their bill to be created.").arg(count);
}

QString noShiftBillsText(const BillTally &unassigned, const RegionConfig &region) {
    return noShiftSentence(unassigned, region) + QStringLiteral(" Check Recent Bills before closing.");
}

// Counts midnights passed, not 24-hour spans: opened Monday 23:00 and asked Tuesday 01:00 gives 1.
// An empty list gives 0, which also keeps front() from being called on it.
int daysSinceFirst(const std::vector<CashSession> &pending, const DateTime &now) {
    if (pending.empty()) return 0;
    return int(localDate(pending.front().openedAt).daysTo(localDate(now)));
}

// Expects the result of daysSinceFirst as days. The sentence counts both the first and the last
// date, hence days + 1: a difference of 1 reads "2 calendar days".
QString multiDayText(const std::vector<CashSession> &pending, int days) {
    const auto k = int64_t(pending.size());
    const QString date = pending.empty()
                             ? QString()
                             : ticket_dates::format(pending.front().openedAt.toLocal(), QStringLiteral("dd MMM"));
    // The date placeholder %3 occurs twice, and one argument fills both places.
    return QStringLiteral(
               "%1 shift%2 have not been filed yet, starting %3 — %4 calendar days.\n\nClosing now files "
               "them ALL as ONE End-of-Day report, dated %3. Reports are unaffected — they read the bills "
               "themselves, day by day.")
        .arg(k)
        .arg(plural(k), date)
        .arg(days + 1);
}

QString multiDayButton(int64_t count) {
    return QStringLiteral("Close %1 shifts").arg(count);
}

QString openCountersText(const QStringList &counterIds) {
    const bool one = counterIds.size() == 1;
    // The four arguments fill %1 to %4 in order. One counter reads "has … it … that till", several
    // read "have … them … those tills"; the choice follows the number of ids, not the joined
    // label.
    return QStringLiteral(
               "%1 %2 a shift still running. Close %3 on %4 first — End of Day files every counter into "
               "one report.")
        .arg(counterLabels(counterIds), one ? QStringLiteral("has") : QStringLiteral("have"),
             one ? QStringLiteral("it") : QStringLiteral("them"),
             one ? QStringLiteral("that till") : QStringLiteral("those tills"));
}

QString stuckLocksTitle(const QStringList &counterIds) {
    return counterIds.size() == 1 ? QStringLiteral("A counter lock is stuck")
                                  : QStringLiteral("Counter locks are stuck");
}

// The wording tells the user to tap End of Day again, so it suits only a caller that has already
// had the stale mark cleared or is clearing it.
QString stuckLocksText(const QStringList &counterIds) {
    const bool one = counterIds.size() == 1;
    return QStringLiteral(
               "%1 %2 still marked as having a shift running, but no shift is open there.\n\nA till on an "
               "OLDER app version leaves this behind when it closes a shift. This device now clears the "
               "stale mark by itself, so tap End of Day again.\n\nIf it keeps coming back, update the app "
               "on %3 — until then it can also bank its cash in the wrong drawer.")
        .arg(counterLabels(counterIds), one ? QStringLiteral("is") : QStringLiteral("are"),
             one ? QStringLiteral("that till") : QStringLiteral("those tills"));
}

}  // namespace features::dayclose
