/*
 * Works out the rows, labels and amounts of the attendance and salary tabs from plain lists. For
 * attendance, activeStaff narrows the members and attendanceView joins them with one day's marks.
 * For salaries, salaryFigures totals marks and payments per member and salaryCard turns one
 * member's totals into display text. dayWeight is the one place that gives a status its worth in
 * days.
 */
#include "features/payroll/payroll_model.h"

#include "core/region/region_config.h"
#include "core/theme/app_colors.h"
#include "core/utils/number_format.h"

#include <QLocale>


namespace features::payroll {

std::vector<StaffMember> activeStaff(const std::vector<StaffMember> &all) {
    std::vector<StaffMember> active;
    for (const StaffMember &m : all)
        if (m.isActive) active.push_back(m);
    return active;
}

QString daysLabel(double days) {
    // Judged on the shown tenth, so a quotient such as 2.9999999999999996 reads "3 days".
    const QString tenth = fmt::fixed(days, 1);
    // With 2.96 the tenth is "3.0", so the whole form "3" is shown; 2.5 keeps its decimal.
    const QString shown = tenth.endsWith(QStringLiteral(".0")) ? fmt::fixed(days, 0) : tenth;
    return shown + QStringLiteral(" days");
}

QString salaryLine(const StaffMember &member, const RegionConfig &region) {
    if (!(member.salaryAmount > 0)) return QStringLiteral("No salary set");
    return region.money(member.salaryAmount) + QStringLiteral(" / ") + member.salaryType;
}

double dayWeight(const QString &status) {
    if (status == kPresent) return 1;
    if (status == kHalf) return 0.5;
    return 0;
}

AttendanceView attendanceView(const std::vector<StaffMember> &active, const QMap<QString, QString> &marks) {
    AttendanceView view;
    int present = 0;
    for (const StaffMember &m : active) {
        // The fallback gives an unmarked member a row as well, so the rows and the total in the
        // line cover the same people.
        const QString status = marks.value(m.id, kAbsent);
        if (status == kPresent) ++present;
        view.rows.push_back({m.id, m.name, m.displayRole(), status});
    }
    view.presentLine = QStringLiteral("%1 / %2 present").arg(present).arg(active.size());
    return view;
}

QString dateBarLabel(const QDate &shown, const QDate &today) {
    if (shown == today) return QStringLiteral("Today");
    if (shown == today.addDays(-1)) return QStringLiteral("Yesterday");
    // The fixed English locale keeps month names the same whatever the system language is.
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(shown, QStringLiteral("d MMM yyyy"));
}

bool canStepForward(const QDate &shown, const QDate &today) {
    return shown < today;
}

// Marks and payments are matched to members by hash lookup, so the cost grows with the sum of the
// lists and not with members times records.
QHash<QString, SalaryFigures> salaryFigures(const std::vector<StaffMember> &members, const AttendanceRecords &marks,
                                            const SalaryPayments &payments) {
    QHash<QString, double> days;
    QHash<QString, SalaryFigures> figures;
    for (const StaffMember &m : members) {
        // Seeding both tables first gives a member without records zeros, and lets the loops below
        // skip records whose staff id is not among the given members.
        days.insert(m.id, 0);
        figures.insert(m.id, {});
    }
    for (const auto &r : marks) {
        auto it = days.find(r->staffId);
        if (it != days.end()) *it += dayWeight(r->status);
    }
    for (const auto &p : payments) {
        auto it = figures.find(p->staffId);
        if (it != figures.end()) it->paid += p->amount;
    }
    // The day rate is applied once to the summed weights: two full days and a half day at 500 a
    // day earn 2.5 * 500 = 1250.
    for (const StaffMember &m : members) figures[m.id].earned = days.value(m.id) * PayrollRepository::perDay(m);
    return figures;
}

SalaryCardView salaryCard(const StaffMember &member, const SalaryFigures &figures, const RegionConfig &region) {
    SalaryCardView card;
    card.name = member.name;
    card.role = member.displayRole();
    card.salaryLine = salaryLine(member, region);
    card.earned = region.money(figures.earned);
    card.paid = region.money(figures.paid);
    // Kept signed, since the branch below and the pay sheet both read the sign. Earned 3000 and
    // paid 4200 give -1200, shown as an advance of 1200; exactly 0 stays "Pending" but in green.
    card.pending = figures.balance();
    if (card.pending < 0) {
        card.thirdLabel = QStringLiteral("Advance");
        card.third = region.money(-card.pending);
        card.thirdColor = colors::advanceBlue();
    } else {
        card.thirdLabel = QStringLiteral("Pending");
        card.third = region.money(card.pending);
        card.thirdColor = card.pending > 0 ? colors::pendingOrange() : AppColors::neonGreen();
    }
    card.canPaySalary = member.salaryAmount > 0;
    return card;
}

}  // namespace features::payroll
