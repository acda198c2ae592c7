#pragma once

// What the payments and bank screen shows and writes, without widgets.

#include "models/money_account.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace features::bank {

// The active accounts of the list, in its order (oldest first).
std::vector<MoneyAccount> activeOnly(const std::vector<MoneyAccount> &accounts);

// The methods an account can claim here: Cash, Card, UPI (where the region has UPI or an active
// account already lists it), then the restaurant's own methods not among those.
QStringList accountMethodsForRegion(const std::vector<MoneyAccount> &active, const QStringList &customMethods,
                                    bool upiEnabled);

// The first active account listing `method`, or none.
const MoneyAccount *claimingAccount(const std::vector<MoneyAccount> &active, const QString &method);

// The accounts to write so that only `chosenId` lists `method` (none: no account does). An account
// that should keep it keeps its place; one that gains it appends it; the others lose their first
// occurrence. Unchanged accounts are left out.
std::vector<MoneyAccount> pointMethodAt(const std::vector<MoneyAccount> &active, const QString &method,
                                        const std::optional<QString> &chosenId);

// The account whose card schemes the screen shows: the first active one listing "Card".
const MoneyAccount *cardAccount(const std::vector<MoneyAccount> &active);
// The account with `brandId` taken off its list, or added at its end.
MoneyAccount toggledCardBrand(const MoneyAccount &account, const QString &brandId);
// The line under the tiles, by how many schemes are ticked.
QString cardBrandsHelp(int ticked);

// The balance an account's tile shows: its entry, else its opening balance.
double shownBalance(const MoneyAccount &account, const std::optional<double> &entry);

// "Cash · UPI", empty without methods.
QString methodsLine(const MoneyAccount &account);

}  // namespace features::bank
