/*
 * Builds the session record for the shift close and the one for the X report from the same fresh
 * sales and till figures, and words the messages around the close. Both start from freshChanges;
 * the close then adds the count, its variance, the closing float and who closed it. Each returns a
 * changed copy, so the session passed in stays as it was and storing the result is the caller's
 * task.
 */
#include "features/dayclose/shift_close_model.h"

#include "core/region/region_config.h"

#include <algorithm>
#include <cmath>

namespace features::dayclose {

namespace {
constexpr int64_t kHour = 3600;
}

// A shift opened 8 hours ago would reach back 32 hours, so the 49 hours win; one opened 30 hours
// ago reaches back 54.
DateTime closeBillsSince(const DateTime &openedAt, const DateTime &now) {
    const DateTime fromOpening = openedAt.addSeconds(-24 * kHour);
    const DateTime fromNow = now.addSeconds(-49 * kHour);
    return fromOpening.isBefore(fromNow) ? fromOpening : fromNow;
}

QString closedByOf(const std::optional<AuthSession> &user) {
    if (user) {
        const QString name = user->name.trimmed();
        if (!name.isEmpty()) return name;
        if (!user->role.isEmpty()) return user->role;
    }
    return QStringLiteral("admin");
}

namespace {

// The fields the close and the X report both take from fresh figures.
CashSession::Changes freshChanges(const CashSession &session, const SessionSales &sales, const TillSpend &till) {
    // The total set below includes custom sales, but their breakdown is not set here; closedCopy
    // sets it itself.
    CashSession::Changes c = tillChanges(sales.cashSales, till);
    c.cardSales = sales.cardSales;
    c.upiSales = sales.upiSales;
    c.codSales = sales.codSales;
    c.creditSales = sales.creditSales;
    c.aggregatorSales = sales.aggregatorSales;
    c.discounts = sales.discounts;
    c.totalSales = sales.totalSales();
    c.vatCollected = sales.vatCollected;
    c.billCount = sales.billCount;
    c.voidCount = sales.voidCount;
    c.tips = sales.tips;
    c.cardTips = sales.cardTips;
    c.expectedCash = session.expectedCashNow(sales.cashSales, till.spend);
    return c;
}

}  // namespace

CashSession closedCopy(const CashSession &session, const CloseFigures &f) {
    CashSession::Changes c = freshChanges(session, f.sales, f.till);
    c.status = QStringLiteral("closed");
    c.customSales = f.sales.customSales;
    c.countedCash = f.count;
    // Negative when cash is short: 480 counted against 500 expected gives -20. Reading
    // expectedCash relies on freshChanges having set it.
    c.variance = f.count - *c.expectedCash;
    // Without a typed value the opening float is kept, but never more than was counted: an opening
    // float of 100 with 80 in the drawer gives 80. The inner max keeps the upper bound from
    // falling below 0, which std::clamp requires.
    c.closingFloat = std::clamp(f.typedClosingFloat.value_or(session.openingFloat), 0.0, std::max(0.0, f.count));
    c.closedAt = f.closedAt;
    c.closedBy = f.closedBy;
    c.note = f.note.trimmed();
    return session.copyWith(c);
}

CashSession xReportCopy(const CashSession &session, const SessionSales &sales, const TillSpend &till) {
    return session.copyWith(freshChanges(session, sales, till));
}

QString payLaterOpenText(int64_t count) {
    return QStringLiteral("%1 pay-later bill(s) still unpaid — settle or void them in Cashier → Pending first.")
        .arg(count);
}

QString noShiftSentence(const BillTally &unassigned, const RegionConfig &region) {
    return QStringLiteral("%1 bill(s) worth %2 were rung with no open shift — they are in no shift report.")
        .arg(unassigned.count)
        .arg(region.money(unassigned.amount));
}

QString unassignedNoteText(const BillTally &unassigned, const RegionConfig &region) {
    return QStringLiteral("Note: ") + noShiftSentence(unassigned, region);
}

QString billsAfterCountText(const BillTally &later, const RegionConfig &region) {
    return QStringLiteral(
               "%1 bill(s) worth %2 were rung AFTER you counted, so the count no longer matches the "
               "drawer.\n\nThe count will be cleared so you can retake it.")
        .arg(later.count)
        .arg(region.money(later.amount));
}

QString tillChangedText(double change, const RegionConfig &region) {
    // The sign is dropped, so the text reads the same whether the money out rose or fell.
    return QStringLiteral(
               "Money paid out of the till changed by %1 AFTER you counted, so the count no longer matches "
               "the drawer.\n\nThe count will be cleared so you can retake it.")
        .arg(region.money(std::abs(change)));
}

bool tillChangedSinceCount(const CashSession &session, double tillNow) {
    // The margin absorbs rounding in the sums: a difference of 0.004 is ignored, one of 0.01 is
    // reported. Without a count there is nothing to compare, so the answer is false.
    return session.countedAt.has_value() && std::abs(tillNow - session.tillSpendAtCount) > 0.005;
}

}  // namespace features::dayclose
