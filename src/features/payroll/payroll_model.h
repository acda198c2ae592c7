#pragma once

// What the attendance and salary tabs show, worked out without widgets.

#include "core/theme/app_colors.h"
#include "features/payroll/payroll_providers.h"
#include "models/staff.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QString>

#include <vector>

class RegionConfig;

namespace features::payroll {

inline const QString kPresent = QStringLiteral("present");
inline const QString kHalf = QStringLiteral("half");
inline const QString kAbsent = QStringLiteral("absent");

// Active members in the live list's order.
std::vector<StaffMember> activeStaff(const std::vector<StaffMember> &all);

// "1 days", "2.5 days": no decimals when whole, else one.
QString daysLabel(double days);
// "₹15,000 / monthly", or "No salary set" without a salary above 0.
QString salaryLine(const StaffMember &member, const RegionConfig &region);
// "present" 1, "half" 0.5, anything else 0.
double dayWeight(const QString &status);

// ---- attendance tab -----------------------------------------------------------------------

struct AttendanceRow {
    QString staffId;
    QString name;
    QString role;
    QString status;  // "absent" for a member without a mark: shown, never stored
};

struct AttendanceView {
    QString presentLine;  // "1 / 3 present" (half days do not count)
    std::vector<AttendanceRow> rows;
};

AttendanceView attendanceView(const std::vector<StaffMember> &active, const QMap<QString, QString> &marks);

// "Today", "Yesterday", else "5 Jun 2025".
QString dateBarLabel(const QDate &shown, const QDate &today);
// The right chevron steps only up to today.
bool canStepForward(const QDate &shown, const QDate &today);

// ---- salary tab ---------------------------------------------------------------------------

struct SalaryFigures {
    double earned = 0;
    double paid = 0;
    double balance() const { return earned - paid; }
};

// Earned and paid of every given member from all marks and payments, in one pass over each
// (the same rules as the repository's per-member queries).
QHash<QString, SalaryFigures> salaryFigures(const std::vector<StaffMember> &members, const AttendanceRecords &marks,
                                            const SalaryPayments &payments);

struct SalaryCardView {
    QString name;
    QString role;
    QString salaryLine;
    QString earned;
    QString paid;
    QString thirdLabel;  // "Advance" when paid ahead, else "Pending"
    QString third;
    QColor thirdColor;
    bool canPaySalary = false;  // only with a salary above 0; "Advance" always
    double pending = 0;         // earned − paid, handed to the pay sheet
};

SalaryCardView salaryCard(const StaffMember &member, const SalaryFigures &figures, const RegionConfig &region);

namespace colors {
inline QColor earnedBlue() { return AppColors::blue(); }
inline QColor advanceBlue() { return AppColors::cardBlue(); }
inline QColor pendingOrange() { return AppColors::deepOrange(); }
inline QColor absentRed() { return AppColors::error(); }
inline QColor whatsAppGreen() { return AppColors::whatsAppGreen(); }
}  // namespace colors

}  // namespace features::payroll
