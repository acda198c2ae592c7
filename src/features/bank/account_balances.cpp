/*
 * Works out account balances by replaying records over opening figures. resolveMethodClaims
 * settles which account owns each payment method, and its result serves as the `claims` of
 * balancesOfAccounts. The public overloads differ in how bills are walked and all end in
 * balancesWith, which turns accounts into Claim entries and applies one kind of record after
 * another. Bills and expenses share a MethodMemo whose per-claim flags are indexed by position in
 * that Claim list. Amounts are doubles added in a fixed order, so reordering the steps can change
 * the last digits.
 */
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

    // The comparison is strict because a record at the very instant of the anchor is taken as
    // already inside the opening balance.
    bool counts(const DateTime &at) const { return at.microsecondsSinceEpoch() > anchor; }
    bool receivesBills() const { return cash || card || upi || !custom.isEmpty(); }
};

// What a payment method's name means for the bills and expenses, worked out once per distinct
// text. Stored records share their texts (the box interns them), so the same method is nearly
// always the same storage and a lookup is a pointer test instead of string comparisons.
struct MethodFacts {
    bool cash = false, card = false, upi = false, split = false;
    bool custom = false;            // Bill::isCustomMethod
    std::vector<bool> inCustomSet;  // per claim: its custom set holds the method
    std::vector<bool> claimed;      // per claim: its claimed methods hold it (expenses)
};

// A reference from of() holds only until the next call: a push can move the entries, and past the
// limit the single spare is overwritten. The claims must be complete before the first lookup and
// keep their order, since the cached flags are built from them and never refreshed.
class MethodMemo {
public:
    explicit MethodMemo(const std::vector<Claim> &claims) : claims_(claims) {}

    const MethodFacts &of(const QString &method) {
        for (Entry &e : entries_)
            if (e.data == method.constData() && e.size == method.size()) return e.facts;
        for (Entry &e : entries_)
            if (e.text == method) return e.facts;  // equal text in other storage
        // The limit keeps both scans short; with 32 texts held, a further one is worked out anew
        // on each call.
        if (entries_.size() >= kMax) {
            spare_ = factsOf(method);
            return spare_;
        }
        entries_.push_back(Entry{method, method.constData(), method.size(), factsOf(method)});
        return entries_.back().facts;
    }

private:
    static constexpr std::size_t kMax = 32;
    struct Entry {
        QString text;  // keeps the storage alive while its address is the key
        const QChar *data;
        qsizetype size;
        MethodFacts facts;
    };

    MethodFacts factsOf(const QString &method) const {
        MethodFacts f;
        f.cash = method == QLatin1String("Cash");
        f.card = method == QLatin1String("Card");
        f.upi = method == QLatin1String("UPI");
        f.split = method == QLatin1String("Split");
        // A probe bill lets the model's own rule decide what is custom, so that rule is not
        // repeated here.
        Bill probe;
        probe.paymentMethod = method;
        f.custom = probe.isCustomMethod();
        for (const Claim &c : claims_) {
            f.inCustomSet.push_back(c.custom.contains(method));
            f.claimed.push_back(c.account->methods.contains(method));
        }
        return f;
    }

    const std::vector<Claim> &claims_;
    std::vector<Entry> entries_;
    MethodFacts spare_;
};

}  // namespace

// If the older account lists Cash and UPI and the newer one UPI and Card, the newer keeps just
// Card. A repeat within one account is dropped too. An account left with no methods stays in the
// result, so its transfers and postings can still be counted.
std::vector<MoneyAccount> resolveMethodClaims(const std::vector<MoneyAccount> &accounts) {
    std::vector<MoneyAccount> sorted = accounts;
    // Stable, so accounts with the same creation time keep their input order and the earlier one
    // in the list wins a contested method.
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
    const BillSource source = [&bills](const std::function<void(const Bill &)> &visit) {
        for (const auto &bill : bills)
            if (bill) visit(*bill);
    };
    return balancesOfAccounts(claims, source, expenses, postings, purchases, transfers);
}

namespace {

// The balances with the bills handed over by `walkBills(memo, addBill)`, which calls
// addBill(at, facts, total, splitCash, splitCard, tip) for each live bill in order.
template <typename WalkBills>
AccountBalances balancesWith(const std::vector<MoneyAccount> &claims, WalkBills walkBills,
                             const std::vector<std::shared_ptr<Expense>> &expenses,
                             const std::vector<AccountMovement> &postings, const std::vector<PurchaseBill> &purchases,
                             const std::vector<FundTransfer> &transfers) {
    if (claims.empty()) return {};
    const QLatin1String cashName("Cash"), cardName("Card"), upiName("UPI");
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

    // Built only now, since the memo keeps a reference to `work` and reads its custom sets. From
    // here on balances may change, but not the length or order of `work`.
    MethodMemo memo(work);
    // Bills: old ones cost one date test against the earliest anchor of the accounts that take any.
    std::vector<std::size_t> billTakers;
    for (std::size_t i = 0; i < work.size(); ++i)
        if (work[i].receivesBills()) billTakers.push_back(i);
    if (!billTakers.empty()) {
        // With anchors 100 and 200, a bill at 80 is dropped by one test, while one at 150 passes
        // and is then counted for the first account alone.
        int64_t earliest = work[billTakers.front()].anchor;
        for (std::size_t i : billTakers) earliest = std::min(earliest, work[i].anchor);
        walkBills(memo, [&](int64_t at, const MethodFacts &m, double total, double splitCash, double splitCard,
                            double tip) {
            if (at <= earliest) return;
            // A Split bill with 200 cash, 300 card and a tip of 20 gives the Cash account 200 and
            // the Card account 320. An account holding both gets 520, as the tests below add up
            // rather than exclude each other.
            const double cashPart = m.cash ? total : m.split ? splitCash : 0;
            const double cardPart = m.card ? total : m.split ? splitCard : 0;
            const double upiPart = m.upi ? total : 0;
            for (std::size_t i : billTakers) {
                Claim &c = work[i];
                if (at <= c.anchor) continue;
                if (c.cash) c.balance += cashPart;
                if (c.card) c.balance += cardPart;
                if (c.upi) c.balance += upiPart;
                if (m.inCustomSet[i] && m.custom) c.balance += total;
                // Tips reach an account only through Card, on card and split bills.
                if (c.card && (m.card || m.split)) c.balance += tip;
            }
        });
    }

    // Each side is tested against its own anchor: a transfer at 150 lowers a sender anchored at
    // 100 but leaves a receiver anchored at 200 as it is, because that later opening figure is
    // taken to include it.
    for (const FundTransfer &transfer : transfers) {
        for (Claim &c : work) {
            if (!c.counts(transfer.at)) continue;
            if (c.account->id == transfer.toAccountId) c.balance += transfer.amount;
            if (c.account->id == transfer.fromAccountId) c.balance -= transfer.amount;
        }
    }
    for (const auto &expense : expenses) {
        if (!expense) continue;
        const MethodFacts &m = memo.of(expense->paymentMethod);
        for (std::size_t i = 0; i < work.size(); ++i)
            if (m.claimed[i] && work[i].counts(expense->dateTime)) work[i].balance -= expense->amount;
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
    // Any payment type other than exactly Credit is taken from the account holding Cash. After
    // resolveMethodClaims that is at most one account, so no purchase is deducted twice.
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

}  // namespace

AccountBalances balancesOfAccounts(const std::vector<MoneyAccount> &claims, const BillSource &bills,
                                   const std::vector<std::shared_ptr<Expense>> &expenses,
                                   const std::vector<AccountMovement> &postings,
                                   const std::vector<PurchaseBill> &purchases,
                                   const std::vector<FundTransfer> &transfers) {
    // The facts reference goes straight into addBill, which makes no memo lookup, so it stays
    // valid for as long as it is used.
    const auto walk = [&bills](MethodMemo &memo, const auto &addBill) {
        bills([&](const Bill &bill) {
            if (bill.isCancelled) return;
            addBill(bill.dateTime.microsecondsSinceEpoch(), memo.of(bill.paymentMethod), bill.total, bill.splitCash,
                    bill.splitCard, bill.tipAmount);
        });
    };
    return balancesWith(claims, walk, expenses, postings, purchases, transfers);
}

AccountBalances balancesOfAccounts(const std::vector<MoneyAccount> &claims, const BillLedger &bills,
                                   const std::vector<std::shared_ptr<Expense>> &expenses,
                                   const std::vector<AccountMovement> &postings,
                                   const std::vector<PurchaseBill> &purchases,
                                   const std::vector<FundTransfer> &transfers) {
    const auto walk = [&bills](MethodMemo &memo, const auto &addBill) {
        // Copies, not references, because each lookup may move or overwrite the memo's earlier
        // results. Rows then need just an index, with no text compared per bill; row.method must
        // be a valid position in methods().
        std::vector<MethodFacts> facts;  // by the ledger's method index
        facts.reserve(std::size_t(bills.methods().size()));
        for (const QString &method : bills.methods()) facts.push_back(memo.of(method));
        for (const BillLedger::Row &row : bills.rows()) {
            if (row.cancelled) continue;
            addBill(row.micros, facts[std::size_t(row.method)], row.total, row.splitCash, row.splitCard, row.tip);
        }
    };
    return balancesWith(claims, walk, expenses, postings, purchases, transfers);
}

// Returns the first match. None differs from a balance of 0, so a caller can tell an unknown
// account from an empty one.
std::optional<double> balanceOf(const AccountBalances &balances, const QString &accountId) {
    for (const auto &[id, balance] : balances)
        if (id == accountId) return balance;
    return std::nullopt;
}

}  // namespace features::bank
