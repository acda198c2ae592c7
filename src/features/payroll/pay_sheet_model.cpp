/*
 * Turns a staff member and typed text into what the pay sheet and the salary editor show and
 * store, without touching widgets or storage. paySheetText supplies the sheet's first texts,
 * typedAmount reads an amount back, payRecords builds the payment and its expense, and
 * payOutcomeMessage words how far storing them got. The salary editor goes through the same two
 * amount conversions, by way of salaryFieldText and withSalary.
 */
#include "features/payroll/pay_sheet_model.h"

#include "core/region/region_config.h"
#include "core/utils/number_format.h"

#include <QUuid>

#include <cmath>

namespace features::payroll {

namespace {

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace

double typedAmount(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

QString amountFieldText(double amount) {
    // Negating the test makes NaN give an empty field too.
    if (!(amount > 0)) return QString();
    return fmt::compactAmount(amount);
}

QString amountLabel(const QString &prefix, const RegionConfig &region) {
    return prefix + QStringLiteral(" (") + region.currencySymbol.trimmed() + QStringLiteral(")");
}

PaySheetText paySheetText(const StaffMember &member, const QString &type, double pending, const RegionConfig &region) {
    const bool advance = type == kAdvance;
    PaySheetText t;
    t.title = (advance ? QStringLiteral("Give advance · ") : QStringLiteral("Pay salary · ")) + member.name;
    // The label carries the sign: -1200 shows as an outstanding advance of 1200, and exactly 0
    // still reads as pending.
    t.pending = pending >= 0 ? QStringLiteral("Pending: ") + region.money(pending)
                             : QStringLiteral("Advance outstanding: ") + region.money(-pending);
    t.amountLabel = amountLabel(QStringLiteral("Amount"), region);
    if (!advance) t.amount = amountFieldText(pending);
    t.button = advance ? QStringLiteral("Give advance") : QStringLiteral("Pay & record");
    return t;
}

PayRecords payRecords(const StaffMember &member, const QString &type, double amount, const QString &note,
                      const DateTime &now) {
    // Each call draws fresh ids, so a retry must reuse the records already built; calling again
    // would describe a second payment.
    PayRecords r;
    r.payment.id = newId();
    r.payment.staffId = member.id;
    r.payment.staffName = member.name;
    r.payment.amount = amount;
    r.payment.dateTime = now;
    r.payment.note = note;
    r.payment.type = type;
    r.expense.id = newId();
    r.expense.title = (type == kAdvance ? QStringLiteral("Advance — ") : QStringLiteral("Salary — ")) + member.name;
    r.expense.amount = amount;
    r.expense.category = QStringLiteral("Salary");
    r.expense.paymentMethod = QStringLiteral("Cash");
    r.expense.note = note;
    r.expense.dateTime = now;
    return r;
}

QString payOutcomeMessage(const PayProgress &progress, const QString &error) {
    if (progress.done()) return QStringLiteral("Payment recorded");
    // At most one flag is set from here on, because done() has already returned for both; with
    // neither set, the error stands without a suffix.
    QString message = QStringLiteral("Could not record payment: ") + error;
    if (progress.paymentStored)
        message += QStringLiteral(" (the salary payment is saved; its expense is not — tap again to save it)");
    else if (progress.expenseStored)
        message += QStringLiteral(" (the expense is saved; the salary payment is not — tap again to save it)");
    return message;
}

QString salaryEditorTitle(const StaffMember &member) {
    return QStringLiteral("Edit salary · ") + member.name;
}

QString salaryFieldText(const StaffMember &member) {
    return amountFieldText(member.salaryAmount);
}

StaffMember withSalary(const StaffMember &member, const QString &amountText, const QString &type) {
    StaffMember::Changes changes;
    changes.salaryAmount = typedAmount(amountText);
    changes.salaryType = type;
    return member.copyWith(changes);
}

}  // namespace features::payroll
