/*
 * Works out what the payments and bank screen displays and which accounts have to be written after
 * a choice. Nothing is changed in place: the functions that edit return changed copies for the
 * caller to save. claimingAccount() is the common rule for who owns a method, namely the first
 * account in list order, and both the card section and the UPI check rely on it.
 */
#include "features/bank/payments_bank_model.h"

namespace features::bank {

std::vector<MoneyAccount> activeOnly(const std::vector<MoneyAccount> &accounts) {
    std::vector<MoneyAccount> out;
    for (const MoneyAccount &account : accounts)
        if (account.isActive) out.push_back(account);
    return out;
}

QStringList accountMethodsForRegion(const std::vector<MoneyAccount> &active, const QStringList &customMethods,
                                    bool upiEnabled) {
    const QString upi = QStringLiteral("UPI");
    QStringList methods = {QStringLiteral("Cash"), QStringLiteral("Card")};
    // An account that already lists UPI keeps the row visible in a region without it, so the
    // method can still be moved or taken off.
    if (upiEnabled || claimingAccount(active, upi)) methods.push_back(upi);
    // Checked against the growing list, so a repeated custom name is added once. The comparison is
    // case-sensitive: "cash" would stand beside "Cash".
    for (const QString &method : customMethods)
        if (!methods.contains(method)) methods.push_back(method);
    return methods;
}

// The result points into `active`, so it is valid only while that vector lives unchanged.
const MoneyAccount *claimingAccount(const std::vector<MoneyAccount> &active, const QString &method) {
    for (const MoneyAccount &account : active)
        if (account.methods.contains(method)) return &account;
    return nullptr;
}

// With A listing Cash and Card and B listing UPI, pointing Card at B returns A with Cash and B
// with UPI, Card. An account C without Card is not returned.
std::vector<MoneyAccount> pointMethodAt(const std::vector<MoneyAccount> &active, const QString &method,
                                        const std::optional<QString> &chosenId) {
    std::vector<MoneyAccount> changed;
    for (const MoneyAccount &account : active) {
        const bool has = account.methods.contains(method);
        const bool should = chosenId && account.id == *chosenId;
        if (has == should) continue;
        QStringList methods = account.methods;
        // Does nothing for an account that is gaining the method, so both directions share this
        // line.
        methods.removeOne(method);
        if (should) methods.push_back(method);
        changed.push_back(account.copyWith({.methods = methods}));
    }
    return changed;
}

const MoneyAccount *cardAccount(const std::vector<MoneyAccount> &active) {
    return claimingAccount(active, QStringLiteral("Card"));
}

MoneyAccount toggledCardBrand(const MoneyAccount &account, const QString &brandId) {
    QStringList brands = account.cardBrands;
    if (brands.contains(brandId))
        brands.removeOne(brandId);
    else
        brands.push_back(brandId);
    return account.copyWith({.cardBrands = brands});
}

QString cardBrandsHelp(int ticked) {
    if (ticked >= 2)
        return QStringLiteral(
            "The counter asks which card was used. It never changes the money — a card sale is a "
            "card sale — it only records which scheme took it.");
    return QStringLiteral(
        "Pick two or more and the counter will ask which card was used — so a terminal settlement "
        "can be checked scheme by scheme.");
}

// Tests for presence, not value: an entry of 0 is shown as 0 and does not fall back to the opening
// balance.
double shownBalance(const MoneyAccount &account, const std::optional<double> &entry) {
    return entry ? *entry : account.openingBalance;
}

QString methodsLine(const MoneyAccount &account) {
    return account.methods.join(QStringLiteral(" · "));
}

}  // namespace features::bank
