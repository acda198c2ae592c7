#pragma once

// The pay sheet's and the salary editor's texts and records, without widgets, and the two
// records one payment writes (the salary payment and its cash "Salary" expense), kept across
// retries so that a retry writes only the one that did not reach its box.

#include "core/utils/date_time.h"
#include "models/expense.h"
#include "models/payroll.h"
#include "models/staff.h"

#include <QString>

#include <optional>

class RegionConfig;

namespace features::payroll {

inline const QString kSalary = QStringLiteral("salary");
inline const QString kAdvance = QStringLiteral("advance");

// The typed amount without surrounding blanks; 0 when it does not read as a number.
double typedAmount(const QString &text);
// "4500" for a whole amount, "4500.50" otherwise; empty for nothing above 0.
QString amountFieldText(double amount);
// "Amount (₹)", "Amount (AED)": the symbol without its blanks.
QString amountLabel(const QString &prefix, const RegionConfig &region);

struct PaySheetText {
    QString title;       // "Pay salary · Ravi" / "Give advance · Ravi"
    QString pending;     // "Pending: ₹4,500" / "Advance outstanding: ₹1,200"
    QString amountLabel;
    QString amount;      // the field's first text: what is pending, for a salary only
    QString button;      // "Pay & record" / "Give advance"
};
PaySheetText paySheetText(const StaffMember &member, const QString &type, double pending, const RegionConfig &region);

// The payment and its expense: new ids, the same amount, note and time; the expense is cash,
// in "Salary", titled "Salary — <name>" or "Advance — <name>", and tied to no shift.
struct PayRecords {
    SalaryPayment payment;
    Expense expense;
};
PayRecords payRecords(const StaffMember &member, const QString &type, double amount, const QString &note,
                      const DateTime &now);

// Which of the two records are in their boxes, and what the sheet says.
struct PayProgress {
    bool paymentStored = false;
    bool expenseStored = false;
    bool done() const { return paymentStored && expenseStored; }
};
// "Payment recorded" when both are stored; else "Could not record payment: <error>", naming
// the record that is missing when the other one landed.
QString payOutcomeMessage(const PayProgress &progress, const QString &error);

// "Edit salary · Ravi"; the field's first text (the salary above 0, else empty); the type chips.
QString salaryEditorTitle(const StaffMember &member);
QString salaryFieldText(const StaffMember &member);
inline const QStringList kSalaryTypes = {QStringLiteral("daily"), QStringLiteral("weekly"), QStringLiteral("monthly")};
// The member with the typed salary (0 for an empty or unreadable field) and the chosen type.
StaffMember withSalary(const StaffMember &member, const QString &amountText, const QString &type);

}  // namespace features::payroll
