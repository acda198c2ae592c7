/*
 * Builds a member's payslip and the text statement of the same period from one set of marks and
 * payments. rangeFigures does the shared work: it indexes marks and payments by local day and
 * totals the chosen range. payslipOf adds the position over all time and a payment history with
 * running balances, while statementText stays within the range. Both walk the same list of days
 * and look up each one by its dayKey.
 */
#include "features/payroll/payslip_model.h"

#include "core/region/region_config.h"
#include "core/theme/app_colors.h"
#include "core/utils/money.h"
#include "features/payroll/payroll_model.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace features::payroll {

namespace {

// A true minus sign between the earned and paid totals; single payments are prefixed with a plain
// hyphen instead.
const QString kMinus = QStringLiteral("  \u2212  ");

// Day and month names stay English whatever the system language is.
QString english(const QDate &day, const QString &pattern) {
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(day, pattern);
}

// Writing and looking up the day tables both go through this key, so its format has to stay the
// same for both.
QString dayKey(const QDate &day) {
    return day.toString(Qt::ISODate);
}

// Everything the payslip and the statement share, worked out once.
struct RangeFigures {
    double perDay = 0;
    // Holds the marks of all days given, not only those in the range; the list of days decides
    // which are read.
    QHash<QString, QString> marks;  // "yyyy-MM-dd" to status
    QHash<QString, std::vector<PayrollRepository::PaymentPtr>> paymentsByDay;  // newest first
    // Every calendar day of the range in order, including days with neither a mark nor a payment.
    std::vector<QDate> days;
    double rangeEarned = 0;
    double rangePaid = 0;
    double balance() const { return rangeEarned - rangePaid; }
};

// Takes its own copy to sort, so the caller's list keeps its order. The stable sort leaves
// payments of the same instant as they were stored.
SalaryPayments newestFirst(SalaryPayments payments) {
    std::stable_sort(payments.begin(), payments.end(), [](const auto &a, const auto &b) {
        return a->dateTime.microsecondsSinceEpoch() > b->dateTime.microsecondsSinceEpoch();
    });
    return payments;
}

RangeFigures rangeFigures(const PayslipInput &input) {
    RangeFigures f;
    f.perDay = PayrollRepository::perDay(input.member);
    const auto &[from, to] = input.range;
    double rangeDays = 0;
    for (const auto &r : input.marks) {
        const QDate day = localDateOf(r->date);
        f.marks.insert(dayKey(day), r->status);
        // Both ends of the range count. Marks are compared as local calendar days, while payments
        // below are compared as instants.
        if (day >= from && day <= to) rangeDays += dayWeight(r->status);
    }
    f.rangeEarned = rangeDays * f.perDay;
    // From 00:00 of the first day up to, not including, 00:00 after the last.
    const int64_t start = localMidnight(from).microsecondsSinceEpoch();
    // Taking the next day's midnight, rather than adding 24 hours, keeps the limit right on days
    // when the clocks change. For a range ending on the 7th, a payment at 23:59 that day counts
    // and one at 00:00 on the 8th does not.
    const int64_t end = localMidnight(to.addDays(1)).microsecondsSinceEpoch();
    // Going through them newest first leaves each day's list in that order too, as they are simply
    // appended.
    for (const auto &p : newestFirst(input.payments)) {
        const int64_t at = p->dateTime.microsecondsSinceEpoch();
        if (at < start || at >= end) continue;
        f.paymentsByDay[dayKey(localDateOf(p->dateTime))].push_back(p);
        f.rangePaid += p->amount;
    }
    for (QDate d = from; d <= to; d = d.addDays(1)) f.days.push_back(d);
    return f;
}

// Sums day weights, so a half day adds 0.5, and includes the last day itself. It scans every mark
// on each call, and payslipOf calls it once per payment.
double presentDaysUpTo(const AttendanceRecords &marks, const QDate &last) {
    double days = 0;
    for (const auto &r : marks)
        if (localDateOf(r->date) <= last) days += dayWeight(r->status);
    return days;
}

QString rangeText(const DayRange &range) {
    return english(range.first, QStringLiteral("d MMM")) + QStringLiteral(" – ") +
           english(range.second, QStringLiteral("d MMM yyyy"));
}

// The statement is sent as a message: whole units, ungrouped ("₹3500").
QString wholeUnits(const RegionConfig &region, double amount) {
    return region.messageWholeMoney(amount);
}

}  // namespace

// Two scopes meet here: the position at the top and the history use all marks and payments given,
// while the register and its totals use only the range. A payslip can therefore show a settled
// period and still have an amount pending overall.
Payslip payslipOf(const PayslipInput &input, const RegionConfig &region) {
    Payslip slip;
    const StaffMember &m = input.member;
    const RangeFigures f = rangeFigures(input);

    double allDays = 0;
    for (const auto &r : input.marks) allDays += dayWeight(r->status);
    double paid = 0;
    for (const auto &p : input.payments) paid += p->amount;
    const double earned = allDays * f.perDay;
    const double position = earned - paid;

    slip.roleLine = m.displayRole() + QStringLiteral("  ·  ") + salaryLine(m, region);
    const bool ahead = position < 0;
    slip.positionLabel = ahead ? QStringLiteral("ADVANCE OUTSTANDING") : QStringLiteral("PENDING");
    slip.positionColor = ahead ? colors::advanceBlue() : colors::pendingOrange();
    // The label already says which way the balance goes, so the amount is shown without its sign.
    slip.positionAmount = region.money(std::abs(position));
    slip.positionLine = QStringLiteral("Earned ") + region.money(earned) + kMinus + QStringLiteral("Paid ") +
                        region.money(paid) + QStringLiteral("  ·  ") + daysLabel(allDays) + QStringLiteral(" present");

    // Recovers the day count from the earnings. Testing for earnings above 0 first keeps a day
    // rate of 0 out of the division.
    const double rangeDays = f.rangeEarned > 0 ? f.rangeEarned / f.perDay : 0;
    slip.rangeLine = rangeText(input.range) + QStringLiteral("  ·  ") + daysLabel(rangeDays) + QStringLiteral(" present");

    for (const QDate &d : f.days) {
        RegisterDay row;
        row.day = d;
        row.date = english(d, QStringLiteral("d MMM (ddd)"));
        // A day without a mark gives a null string, which is how the branches below tell "not
        // marked" from a stored status. Any other stored status counts as absent. The attendance
        // tab differs here: it shows an unmarked member as absent.
        const QString status = f.marks.value(dayKey(d));
        if (status == kPresent) {
            row.badge = QStringLiteral("PRESENT");
            row.badgeColor = AppColors::neonGreen();
            row.amount = f.perDay;
        } else if (status == kHalf) {
            row.badge = QStringLiteral("HALF DAY");
            row.badgeColor = AppColors::warning();
            // Matches dayWeight's 0.5 for a half day; the two must change together or the rows no
            // longer add up to the range total.
            row.amount = f.perDay / 2;
        } else if (status.isNull()) {
            row.badge = QStringLiteral("—");
            row.badgeColor = AppColors::textMuted();
        } else {
            row.badge = QStringLiteral("ABSENT");
            row.badgeColor = colors::absentRed();
        }
        row.amountText = region.money(row.amount);
        for (const auto &p : f.paymentsByDay.value(dayKey(d)))
            row.payments.push_back({p->isAdvance(),
                                    p->isAdvance() ? QStringLiteral("Advance given") : QStringLiteral("Salary paid"),
                                    QStringLiteral("-") + region.money(p->amount)});
        slip.days.push_back(std::move(row));
    }

    slip.rangeEarned = f.rangeEarned;
    slip.rangePaid = f.rangePaid;
    slip.rangeBalance = f.balance();
    slip.totalsLine = QStringLiteral("Earned ") + region.money(f.rangeEarned) + kMinus + QStringLiteral("Paid ") +
                      region.money(f.rangePaid);
    // Differences of up to 0.005 either way are treated as settled, so rounding noise does not ask
    // for a payment. Earned 3500 and paid 3000 leave 500 to pay, and only this branch sets the pay
    // button's text; paid 3600 instead gives an extra of 100.
    if (slip.rangeBalance > 0.005) {
        slip.totalsRight = QStringLiteral("To pay ") + region.money(slip.rangeBalance);
        slip.totalsColor = colors::pendingOrange();
        slip.payButton = QStringLiteral("PAY ") + region.money(slip.rangeBalance) + QStringLiteral(" FOR THIS PERIOD");
    } else if (slip.rangeBalance < -0.005) {
        slip.totalsRight = QStringLiteral("Extra ") + region.money(-slip.rangeBalance);
        slip.totalsColor = AppColors::neonGreen();
    } else {
        slip.totalsRight = QStringLiteral("Settled");
        slip.totalsColor = AppColors::neonGreen();
    }

    // Oldest first for the running total; two payments of one instant keep their stored order.
    SalaryPayments oldest = input.payments;
    std::stable_sort(oldest.begin(), oldest.end(), [](const auto &a, const auto &b) {
        return a->dateTime.microsecondsSinceEpoch() < b->dateTime.microsecondsSinceEpoch();
    });
    double running = 0;
    for (const auto &p : oldest) {
        running += p->amount;
        const QDate day = localDateOf(p->dateTime);
        // The balance right after this payment: everything earned up to and including its day,
        // less all payments so far. At 500 a day with four full days marked, paying 1500 leaves
        // 2000 - 1500 = 500; a further 800 on the same day gives 2000 - 2300 = -300, shown as an
        // advance of 300.
        const double after = presentDaysUpTo(input.marks, day) * f.perDay - running;
        HistoryRow row;
        row.advance = p->isAdvance();
        row.title = (row.advance ? QStringLiteral("Advance") : QStringLiteral("Salary")) + QStringLiteral("  ·  ") +
                    english(day, QStringLiteral("d MMM yyyy"));
        // Below half a hundredth is float noise, not an advance.
        if (after < 0 && money::isNonZero(after)) {
            row.detail = QStringLiteral("Advance ") + region.money(-after) + QStringLiteral(" after");
        } else {
            // The clamp turns a tiny negative remainder, which the test above let through, into a
            // plain zero.
            row.detail = QStringLiteral("Balance ") + region.money(std::max(after, 0.0)) + QStringLiteral(" after");
            if (!p->note.isEmpty()) row.detail += QStringLiteral(" · ") + p->note;
        }
        row.amount = region.money(p->amount);
        // Inserting at the front reverses the order: the running total needs the oldest payment
        // first, but the history lists the newest first.
        slip.history.insert(slip.history.begin(), std::move(row));
    }
    return slip;
}

// Uses the same range figures as the payslip, so both agree on days and totals. The amounts are
// whole units here, so the printed lines may not add up exactly to the printed totals.
QString statementText(const PayslipInput &input, const RegionConfig &region) {
    const RangeFigures f = rangeFigures(input);
    const QString rule = QStringLiteral("----------------");
    QStringList lines;
    lines << QStringLiteral("🧾 Salary statement — ") + input.member.name;
    lines << rangeText(input.range);
    lines << rule;
    for (const QDate &d : f.days) {
        const QString status = f.marks.value(dayKey(d));
        // The default stands only when the day has no mark; a stored status other than present or
        // half becomes "Absent" below, also with an amount of 0.
        QString label = QStringLiteral("Not marked");
        double amount = 0;
        if (status == kPresent) {
            label = QStringLiteral("Present");
            amount = f.perDay;
        } else if (status == kHalf) {
            label = QStringLiteral("Half day");
            amount = f.perDay / 2;
        } else if (!status.isNull()) {
            label = QStringLiteral("Absent");
        }
        lines << english(d, QStringLiteral("d MMM (ddd)")) + QStringLiteral(" — ") + label + QStringLiteral(" — ") +
                     wholeUnits(region, amount);
        for (const auto &p : f.paymentsByDay.value(dayKey(d)))
            lines << (p->isAdvance() ? QStringLiteral("   Advance given: -") : QStringLiteral("   Salary paid: -")) +
                         wholeUnits(region, p->amount);
    }
    lines << rule;
    lines << QStringLiteral("Earned: ") + wholeUnits(region, f.rangeEarned);
    lines << QStringLiteral("Paid: ") + wholeUnits(region, f.rangePaid);
    // Uses the payslip's 0.005 limit, but has only two outcomes: a period paid beyond what was
    // earned also reads as settled, where the payslip shows the extra.
    lines << (f.balance() > 0.005 ? QStringLiteral("Balance to pay: ") + wholeUnits(region, f.balance())
                                  : QStringLiteral("Settled ✅"));
    lines << QStringLiteral("- Zerbano POS");
    return lines.join(QLatin1Char('\n'));
}

}  // namespace features::payroll
