/*
 * Sums a day's closed shifts into one record, carries that record to and from its map form, and
 * hands it back as a single shift. One field list drives reading, writing and the key list, so a
 * field added there reaches all three. A day whose till figures are all zero can be completed with
 * withTillFrom; toSyntheticSession copies the figures as they stand, so that step has to come
 * first.
 */
#include "models/day_close.h"

#include "core/utils/money.h"
#include "models/map_read.h"
#include "models/record_fields.h"
#include "models/shift_figure_fields.h"

#include <array>

namespace {

using namespace record_fields;

// The day's document keys; texts and counts are read the loose way, times are cloud timestamps.
constexpr auto dayFields = [](auto &d, auto &&field) {
    field({"date", looseForm}, d.date);
    field({"shiftCount", looseForm}, d.shiftCount);
    field({"shiftIds", looseForm | listOrNone}, d.shiftIds);
    shiftFigureFields(d, field);
    field({"paidInTotal"}, d.paidInTotal);
    field({"paidOutTotal"}, d.paidOutTotal);
    field({"openedAt", stamp}, d.openedAt, DateTime::now());
    field({"closedAt", stamp}, d.closedAt, DateTime::now());
    field({"closedBy", looseForm}, d.closedBy);
    field({"note", looseForm}, d.note);
};

// The figures of what the till paid out or took in beside the sales.
constexpr std::array<double ShiftFigures::*, 5> kTill = {&ShiftFigures::tillSpend, &ShiftFigures::tillExpenses,
                                                         &ShiftFigures::tillPurchases, &ShiftFigures::tillCreditIn,
                                                         &ShiftFigures::tillCreditOut};

// A single movement carrying a day total, when that total is above 0.
std::vector<CashMovement> totalAsMovement(double total, const DateTime &at) {
    // The negated test also turns NaN away, which `total <= 0` would let through.
    if (!(total > 0)) return {};
    return {CashMovement{total, QStringLiteral("Shifts"), at}};
}

}  // namespace

DayClose DayClose::fromMap(const QVariantMap &map) {
    return readMapNamed<DayClose>(dayFields, map, QStringLiteral("day close"), QStringLiteral("date"));
}

const QStringList &DayClose::mapKeys() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const QStringList keys = record_fields::mapKeys<DayClose>(dayFields);
    return keys;
}

QVariantMap DayClose::toMap() const {
    return record_fields::toMap(*this, dayFields);
}

DayClose DayClose::fromClosedSessions(const std::vector<CashSession> &sessions, const QString &closedBy,
                                      const QString &date, const QString &note) {
    DayClose d;
    d.date = date;
    d.closedBy = closedBy;
    d.note = note;
    d.closedAt = DateTime::now();
    // Needs closedAt set first: a day without sessions opens and closes at the same moment.
    // Otherwise the first session's opening is just a starting value for the loop.
    d.openedAt = sessions.empty() ? d.closedAt : sessions.front().openedAt;
    d.shiftCount = static_cast<int64_t>(sessions.size());
    for (const CashSession &s : sessions) {
        d.shiftIds << s.sessionId;
        // The sessions need not be sorted by time: openings at 11:00, 09:00 and 18:00 give 09:00.
        if (s.openedAt.isBefore(d.openedAt)) d.openedAt = s.openedAt;
        d.add(s);
        // The paid-in and paid-out totals belong to DayClose rather than to the inherited
        // ShiftFigures, so they are summed apart from `add`.
        d.paidInTotal += s.totalPaidIn();
        d.paidOutTotal += s.totalPaidOut();
    }
    return d;
}

DayClose DayClose::withTillFrom(const std::vector<CashSession> &sessions) const {
    // One non-zero till figure is enough to keep the stored ones, so sums from the sessions are
    // not mixed with them.
    for (auto figure : kTill)
        if (money::isNonZero(this->*figure)) return *this;
    std::array<double, kTill.size()> sums{};
    for (const CashSession &s : sessions)
        for (std::size_t i = 0; i < kTill.size(); ++i) sums[i] += s.*kTill[i];
    bool any = false;
    // Each sum is judged alone and by size: -2 counts, while 0.004 in all five still leaves the
    // day unchanged.
    for (double sum : sums) any = any || std::fabs(sum) >= 0.005;
    if (!any) return *this;
    DayClose filled = *this;
    for (std::size_t i = 0; i < kTill.size(); ++i) filled.*kTill[i] = sums[i];
    return filled;
}

CashSession DayClose::toSyntheticSession() const {
    CashSession s;
    s.sessionId = QStringLiteral("day-") + date;
    s.status = QStringLiteral("closed");
    s.cashierName = QStringLiteral("All shifts");
    s.openedAt = openedAt;
    // The cast assigns just the shared figures and leaves the session's own fields, such as the id
    // and status set above, untouched.
    static_cast<ShiftFigures &>(s) = *this;
    s.paidIn = totalAsMovement(paidInTotal, closedAt);
    s.paidOut = totalAsMovement(paidOutTotal, closedAt);
    s.closedAt = closedAt;
    s.closedBy = closedBy;
    s.note = note;
    return s;
}

QString ZShiftRow::shiftLabel() const {
    const QString shift = QStringLiteral("S") + QString::number(shiftNumber) + QLatin1Char(' ') + cashierName;
    if (counterTag.isEmpty()) return shift;
    // The middle dot is given by its code point, so the label does not depend on the encoding of
    // the source.
    return QStringLiteral("C") + counterTag + QChar(0x00B7) + shift;
}
