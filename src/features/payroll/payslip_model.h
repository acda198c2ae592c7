#pragma once

// One member's payslip: the overall position, the daily register of a range with its payments,
// the range's totals, the payment history with the balance after each, and the WhatsApp
// statement of the range.

#include "features/payroll/payroll_providers.h"
#include "models/staff.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

class RegionConfig;

namespace features::payroll {

struct PayslipInput {
    StaffMember member;
    DayRange range;
    AttendanceRecords marks;   // the member's
    SalaryPayments payments;   // the member's, any order
};

struct RegisterPayment {
    bool advance = false;
    QString label;   // "Advance given" / "Salary paid"
    QString amount;  // "-₹2,000"
};

struct RegisterDay {
    QDate day;
    QString date;   // "5 Jun (Thu)"
    QString badge;  // "PRESENT", "HALF DAY", "ABSENT" or "—"
    QColor badgeColor;
    double amount = 0;
    QString amountText;
    std::vector<RegisterPayment> payments;  // newest first
};

struct HistoryRow {
    bool advance = false;
    QString title;   // "Salary  ·  5 Jun 2025"
    QString detail;  // "Balance ₹500 after · June" or "Advance ₹300 after"
    QString amount;
};

struct Payslip {
    QString roleLine;        // "<display role>  ·  <salary line>"
    QString positionLabel;   // "PENDING" or "ADVANCE OUTSTANDING"
    QColor positionColor;
    QString positionAmount;
    QString positionLine;    // "Earned ₹3,500  −  Paid ₹2,000  ·  3.5 days present"
    QString rangeLine;       // "2 Jun – 8 Jun 2025  ·  3.5 days present"
    std::vector<RegisterDay> days;
    QString totalsLine;      // "Earned ₹3,500  −  Paid ₹2,000"
    QString totalsRight;     // "To pay ₹1,500", "Extra ₹5", "Settled"
    QColor totalsColor;
    double rangeEarned = 0;
    double rangePaid = 0;
    double rangeBalance = 0;
    std::optional<QString> payButton;  // "PAY ₹1,500 FOR THIS PERIOD" only while something is due
    std::vector<HistoryRow> history;   // newest first
};

Payslip payslipOf(const PayslipInput &input, const RegionConfig &region);

// The statement of the range, one line per day and payment, whole units without grouping.
QString statementText(const PayslipInput &input, const RegionConfig &region);

}  // namespace features::payroll
