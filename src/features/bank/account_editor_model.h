#pragma once

// The account editor's start values and the record a save writes. Every save re-anchors the
// account: the typed balance from the moment of saving.

#include "models/money_account.h"

#include <optional>

namespace features::bank {

struct AccountForm {
    QString name;
    QString bankName;
    QString last4;
    QString balance;  // the "Balance today" text
    QString type = QStringLiteral("cash");
    bool operator==(const AccountForm &) const = default;
};

// Empty for a new account; the account's fields and `derived` (else its opening balance) with two
// decimals for an existing one.
AccountForm accountFormFor(const std::optional<MoneyAccount> &existing, const std::optional<double> &derived);

// "Enter a name" for a blank name, else empty.
QString accountNameError(const QString &name);

// The record to save: a new account (fresh id, no methods or schemes, anchored now) or the
// existing one with the form's fields, anchored now. Unreadable balance text counts as 0.
MoneyAccount savedAccount(const AccountForm &form, const std::optional<MoneyAccount> &existing, const DateTime &now,
                          const QString &newId);

// The hints of the name field by kind.
QString accountNameHint(const QString &type);

}  // namespace features::bank
