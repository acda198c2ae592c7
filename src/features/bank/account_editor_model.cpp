/*
 * Converts between a stored account and the editor's text fields: accountFormFor fills the form,
 * accountNameError checks the name and savedAccount builds the record to store. The clock and the
 * new id are passed in, so the result depends on the arguments alone.
 */
#include "features/bank/account_editor_model.h"

#include "core/utils/number_format.h"

namespace features::bank {

AccountForm accountFormFor(const std::optional<MoneyAccount> &existing, const std::optional<double> &derived) {
    if (!existing) return {};
    AccountForm form;
    form.name = existing->name;
    form.bankName = existing->bankName;
    form.last4 = existing->last4;
    // A derived balance of 1250.5 shows as 1250.50. It wins over the opening balance because
    // saving makes the shown figure the new opening one.
    form.balance = fmt::fixed(derived ? *derived : existing->openingBalance, 2);
    form.type = existing->type;
    return form;
}

QString accountNameError(const QString &name) {
    return name.trimmed().isEmpty() ? QStringLiteral("Enter a name") : QString();
}

MoneyAccount savedAccount(const AccountForm &form, const std::optional<MoneyAccount> &existing, const DateTime &now,
                          const QString &newId) {
    bool ok = false;
    double balance = form.balance.trimmed().toDouble(&ok);
    if (!ok) balance = 0;
    if (existing) {
        // Fields not named here, such as id, createdAt and methods, carry over; createdAt decides
        // which account wins a contested method.
        return existing->copyWith({.name = form.name.trimmed(),
                                   .type = form.type,
                                   .bankName = form.bankName.trimmed(),
                                   .last4 = form.last4.trimmed(),
                                   .openingBalance = balance,
                                   .openingAt = now});
    }
    MoneyAccount account;
    account.id = newId;
    account.name = form.name.trimmed();
    account.type = form.type;
    account.bankName = form.bankName.trimmed();
    account.last4 = form.last4.trimmed();
    account.openingBalance = balance;
    account.openingAt = now;
    account.createdAt = now;
    account.isActive = true;
    return account;
}

QString accountNameHint(const QString &type) {
    return type == QLatin1String("cash") ? QStringLiteral("Cash in hand") : QStringLiteral("e.g. RAHUL SHARMA");
}

}  // namespace features::bank
