/*
 * Builds the credit book section of a report from the parties' entries in the date range. Each
 * entry is matched by id with an account movement: a match makes it a money entry, no match a
 * credit entry. The chosen shift then decides whether it is totalled, listed apart or left out.
 */
#include "features/reports/credit_book_report.h"

#include <QHash>

#include <algorithm>

namespace features::reports {

namespace {

// Adds days by calendar date before taking midnight, so the result is a local midnight even across
// a clock change.
DateTime midnightOf(const DateTime &t, int addDays = 0) {
    const DateTime local = t.toLocal();
    return DateTime::local(local.year(), local.month(), local.day() + addDays);
}

void newestFirst(std::vector<CreditReportEntry> &entries) {
    // The arguments are swapped to sort descending; entries of the same time keep the order in
    // which they were gathered.
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return b.at.isBefore(a.at); });
}

}  // namespace

ReportCreditBook reportCreditBookOf(const std::vector<std::shared_ptr<Party>> &parties,
                                    const std::vector<AccountMovement> &movements, const DateRange &range,
                                    const std::optional<ReportShiftFilter> &scope,
                                    const std::optional<CashSession> &shift, const DateTime &now) {
    // The list runs newest first, so the last of one reference is its oldest posting.
    QHash<QString, const AccountMovement *> byRef;
    // A later insert replaces the earlier one, which leaves the oldest posting. The map points
    // into movements, so that list must not change during the call.
    for (const AccountMovement &m : movements)
        if (!m.refId.isEmpty()) byRef.insert(m.refId, &m);

    const DateTime from = midnightOf(range.from);
    // Midnight after the last day, used as an exclusive bound, so the whole last day counts.
    const DateTime until = midnightOf(range.to, 1);
    const bool shiftKnown = scope && scope->sessionId && shift;
    // A shift still open has no closing time and runs until now.
    const DateTime shiftEnd = shiftKnown ? shift->closedAt.value_or(now) : DateTime();

    ReportCreditBook r;
    for (const auto &party : parties) {
        if (!party) continue;
        for (const PartyEntry &e : party->entries) {
            if (e.dateTime.isBefore(from) || !e.dateTime.isBefore(until)) continue;
            const AccountMovement *m = byRef.value(e.id, nullptr);
            CreditReportEntry entry{e.amount, e.dateTime, m != nullptr, m ? m->method : QString(), e.note,
                                    party->name, m ? m->tillSessionId : QString(), e.type};
            // Without a scope every entry counts. With a session id only that session's entries
            // do, and a scope without an id takes those that belong to no session.
            const bool inScope = !scope || (scope->sessionId ? entry.tillSessionId == *scope->sessionId
                                                             : entry.tillSessionId.isEmpty());
            if (inScope) {
                const bool gave = entry.type == QLatin1String("gave");
                (entry.isMoney ? (gave ? r.moneyPaidOut : r.moneyReceived) : (gave ? r.creditGiven : r.creditTaken)) +=
                    entry.amount;
                r.entries.push_back(std::move(entry));
            } else if (shiftKnown && entry.tillSessionId.isEmpty() && !entry.at.isBefore(shift->openedAt) &&
                       entry.at.isBefore(shiftEnd)) {
                // Falls in the shift's time but carries no till session, so it is listed apart and
                // stays out of the four totals.
                r.notFromDrawer.push_back(std::move(entry));
            }
        }
    }
    newestFirst(r.entries);
    newestFirst(r.notFromDrawer);
    return r;
}

}  // namespace features::reports
