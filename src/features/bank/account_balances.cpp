#include "features/bank/account_balances.h"

#include <QSet>

#include <algorithm>

namespace features::bank {

namespace {

struct Claim {
    const MoneyAccount *account;
    int64_t anchor;  // microseconds; a record counts only when strictly later
    bool cash = false;
    bool card = false;
    bool upi = false;
    QSet<QString> custom;
    double balance = 0;

    bool counts(const DateTime &at) const { return at.microsecondsSinceEpoch() > anchor; }
    bool receivesBills() const { return cash || card || upi || !custom.isEmpty(); }
};

}  // namespace

std::vector<MoneyAccount> resolveMethodClaims(const std::vector<MoneyAccount> &accounts) {
    std::vector<MoneyAccount> sorted = accounts;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const MoneyAccount &a, const MoneyAccount &b) { return a.createdAt.isBefore(b.createdAt); });
    QSet<QString> claimed;
    std::vector<MoneyAccount> out;
    out.reserve(sorted.size());
    for (const MoneyAccount &account : sorted) {
        QStringList taken;
        for (const QString &method : account.methods) {
            if (claimed.contains(method)) continue;
            claimed.insert(method);
            taken.push_back(method);
        }
        out.push_back(taken.size() == account.methods.size() ? account : account.copyWith({.methods = taken}));
    }
    return out;
}

AccountBalances balancesOfAccounts(const std::vector<MoneyAccount> &claims,
                                   const std::vector<std::shared_ptr<Bill>> &bills,
                                   const std::vector<std::shared_ptr<Expense>> &expenses,
                                   const std::vector<AccountMovement> &postings,
                                   const std::vector<PurchaseBill> &purchases,
                                   const std::vector<FundTransfer> &transfers) {
    if (claims.empty()) return {};
    const QString cashName = QStringLiteral("Cash"), cardName = QStringLiteral("Card"), upiName = QStringLiteral("UPI");
    std::vector<Claim> work;
    work.reserve(claims.size());
    for (const MoneyAccount &account : claims) {
        Claim c{&account, account.openingAt.microsecondsSinceEpoch()};
        c.balance = account.openingBalance;
        for (const QString &method : account.methods) {
            if (method == cashName)
                c.cash = true;
            else if (method == cardName)
                c.card = true;
            else if (method == upiName)
                c.upi = true;
            else
                c.custom.insert(method);
        }
        work.push_back(std::move(c));
    }

    // Bills: old ones cost one date test against the earliest anchor of the accounts that take any.
    std::vector<Claim *> billTakers;
    for (Claim &c : work)
        if (c.receivesBills()) billTakers.push_back(&c);
    if (!billTakers.empty()) {
        int64_t earliest = billTakers.front()->anchor;
        for (const Claim *c : billTakers) earliest = std::min(earliest, c->anchor);
        const QString split = QStringLiteral("Split");
        for (const auto &bill : bills) {
            if (!bill || bill->isCancelled) continue;
            const int64_t at = bill->dateTime.microsecondsSinceEpoch();
            if (at <= earliest) continue;
            const QString &method = bill->paymentMethod;
            const bool isCash = method == cashName, isCard = method == cardName, isSplit = method == split;
            const double cashPart = isCash ? bill->total : isSplit ? bill->splitCash : 0;
            const double cardPart = isCard ? bill->total : isSplit ? bill->splitCard : 0;
            const double upiPart = method == upiName ? bill->total : 0;
            for (Claim *c : billTakers) {
                if (at <= c->anchor) continue;
                if (c->cash) c->balance += cashPart;
                if (c->card) c->balance += cardPart;
                if (c->upi) c->balance += upiPart;
                if (c->custom.contains(method) && bill->isCustomMethod()) c->balance += bill->total;
                if (c->card && (isCard || isSplit)) c->balance += bill->tipAmount;
            }
        }
    }

    for (const FundTransfer &transfer : transfers) {
        for (Claim &c : work) {
            if (!c.counts(transfer.at)) continue;
            if (c.account->id == transfer.toAccountId) c.balance += transfer.amount;
            if (c.account->id == transfer.fromAccountId) c.balance -= transfer.amount;
        }
    }
    for (const auto &expense : expenses) {
        if (!expense) continue;
        for (Claim &c : work)
            if (c.counts(expense->dateTime) && c.account->methods.contains(expense->paymentMethod))
                c.balance -= expense->amount;
    }
    for (const AccountMovement &posting : postings) {
        for (Claim &c : work) {
            if (c.account->id != posting.accountId || !c.counts(posting.at)) continue;
            if (posting.isIn())
                c.balance += posting.amount;
            else
                c.balance -= posting.amount;
        }
    }
    const QString credit = QStringLiteral("Credit");
    for (const PurchaseBill &purchase : purchases) {
        if (purchase.paymentType == credit) continue;
        for (Claim &c : work)
            if (c.cash && c.counts(purchase.createdAt)) c.balance -= purchase.grandTotal;
    }

    AccountBalances out;
    out.reserve(work.size());
    for (const Claim &c : work) out.emplace_back(c.account->id, c.balance);
    return out;
}

std::optional<double> balanceOf(const AccountBalances &balances, const QString &accountId) {
    for (const auto &[id, balance] : balances)
        if (id == accountId) return balance;
    return std::nullopt;
}

}  // namespace features::bank
