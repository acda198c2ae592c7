/*
 * Checks how money records turn into one balance per account. resolveMethodClaims settles which
 * account owns each payment method; balancesOfAccounts then starts from the opening balances and
 * applies the bills, expenses, postings, purchases and transfers dated after each account's
 * anchor. Records gathers the input of a case and runs it over the bill objects and over a ledger
 * packed from them. The builders date records sixty seconds after anchor() by default, so a record
 * counts unless a test moves its time or the account's anchor.
 */
#include "features/bank/account_balances.h"

#include <gtest/gtest.h>

#include <functional>

using namespace features::bank;

namespace {

// Made when asked: the test's time zone is set after static initialisation.
DateTime anchor() {
    return DateTime::local(2026, 3, 10, 9);
}

// A larger createdHoursBefore makes an older account, which matters for who owns a method. The
// cut-off for records is openingAt, and that is the same for all accounts built here.
MoneyAccount account(const QString &id, int createdHoursBefore, QStringList methods, double opening = 0) {
    MoneyAccount a;
    a.id = id;
    a.name = id;
    a.methods = std::move(methods);
    a.openingBalance = opening;
    a.openingAt = anchor();
    a.createdAt = anchor().addSeconds(-3600 * createdHoursBefore);
    return a;
}

std::shared_ptr<Bill> bill(const QString &method, double total, int64_t secondsAfter = 60) {
    auto b = std::make_shared<Bill>();
    b->paymentMethod = method;
    b->total = total;
    b->dateTime = anchor().addSeconds(secondsAfter);
    return b;
}

struct Records {
    std::vector<std::shared_ptr<Bill>> bills;
    std::vector<std::shared_ptr<Expense>> expenses;
    std::vector<AccountMovement> postings;
    std::vector<PurchaseBill> purchases;
    std::vector<FundTransfer> transfers;

    // Every case runs over the bills as stored records and over their packed ledger: both must agree.
    AccountBalances over(const std::vector<MoneyAccount> &accounts) const {
        // Both runs share the same claims, so a difference can come only from how the bills are
        // read.
        const auto claims = resolveMethodClaims(accounts);
        const AccountBalances fromBills = balancesOfAccounts(claims, bills, expenses, postings, purchases, transfers);
        const AccountBalances fromLedger =
            balancesOfAccounts(claims, BillLedger::fromBills(bills), expenses, postings, purchases, transfers);
        // EXPECT is needed because ASSERT cannot be used in a function that returns a value. The
        // comparison is exact, so both runs must agree to the last bit.
        EXPECT_EQ(fromLedger, fromBills) << "the ledger and the bills disagree";
        return fromBills;
    }
};

std::shared_ptr<Expense> expense(const QString &method, double amount, int64_t secondsAfter = 60) {
    auto e = std::make_shared<Expense>();
    e->paymentMethod = method;
    e->amount = amount;
    e->dateTime = anchor().addSeconds(secondsAfter);
    return e;
}

// A posting names its account directly, so method claims play no part: "in" adds the amount and
// "out" takes it away.
AccountMovement posting(const QString &accountId, const QString &direction, double amount) {
    AccountMovement m;
    m.accountId = accountId;
    m.direction = direction;
    m.amount = amount;
    m.at = anchor().addSeconds(60);
    return m;
}

PurchaseBill purchase(const QString &type, double grandTotal) {
    PurchaseBill p;
    p.paymentType = type;
    p.grandTotal = grandTotal;
    p.createdAt = anchor().addSeconds(60);
    return p;
}

FundTransfer transfer(const QString &from, const QString &to, double amount) {
    FundTransfer t;
    t.fromAccountId = from;
    t.toAccountId = to;
    t.amount = amount;
    t.at = anchor().addSeconds(60);
    return t;
}

// The drawer (Cash), the bank (Card, UPI and the restaurant's "Bank Transfer") and a partner that
// lists what brings no money of its own.
std::vector<MoneyAccount> restaurant() {
    // The accounts are listed oldest first, which keeps drawer, bank and partner at the positions
    // 0, 1 and 2 that the checks index.
    return {account("drawer", 3, {"Cash"}, 1000), account("bank", 2, {"Card", "UPI", "Bank Transfer"}, 5000),
            account("partner", 1, {"Credit", "Pending", "COD", "SwiggySettlement", "Cheque"}, 0)};
}

TEST(AccountBalancesTest, EveryPaymentPathLandsWhereItBelongs) {
    struct Case {
        const char *what;
        std::function<void(Records &)> add;
        double drawer, bank, partner;  // change from the opening balances
    } cases[] = {
        {"cash bill", [](Records &r) { r.bills.push_back(bill("Cash", 100)); }, 100, 0, 0},
        {"cash bill at the anchor itself", [](Records &r) { r.bills.push_back(bill("Cash", 100, 0)); }, 0, 0, 0},
        {"cash bill a microsecond later",
         [](Records &r) {
             auto b = bill("Cash", 100, 0);
             // A bill dated exactly at the anchor does not count, but one microsecond later it
             // does. The ledger has to keep that precision too, or the two runs in over would
             // differ.
             b->dateTime = b->dateTime.addMicroseconds(1);
             r.bills.push_back(b);
         },
         100, 0, 0},
        {"voided cash bill",
         [](Records &r) {
             auto b = bill("Cash", 100);
             b->isCancelled = true;
             r.bills.push_back(b);
         },
         0, 0, 0},
        {"card bill with its tip",
         [](Records &r) {
             auto b = bill("Card", 200);
             // A tip paid by card reaches the bank with the bill, 200 + 10 = 210, whereas in the
             // next case a cash tip stays out of the drawer.
             b->tipAmount = 10;
             r.bills.push_back(b);
         },
         0, 210, 0},
        {"a cash bill's tip goes nowhere",
         [](Records &r) {
             auto b = bill("Cash", 100);
             b->tipAmount = 10;
             r.bills.push_back(b);
         },
         100, 0, 0},
        {"split: cash part, card part and the tip, credit part nowhere",
         [](Records &r) {
             auto b = bill("Split", 100);
             b->splitCash = 60;
             b->splitCard = 30;
             b->splitCredit = 10;
             // The tip follows the card part: the bank gains 30 + 5 = 35 and the drawer 60. The
             // credit part of 10 lands nowhere, though the partner lists Credit.
             b->tipAmount = 5;
             r.bills.push_back(b);
         },
         60, 35, 0},
        {"UPI bill", [](Records &r) { r.bills.push_back(bill("UPI", 80)); }, 0, 80, 0},
        {"the restaurant's own method", [](Records &r) { r.bills.push_back(bill("Bank Transfer", 90)); }, 0, 90, 0},
        {"credit, pending, COD and a partner settlement land nowhere",
         [](Records &r) {
             // The partner claims all four methods and still gains nothing from such bills. An
             // expense by Cheque, also on its list, does reduce it, so the exception lies in the
             // method and not in the account.
             for (const char *m : {"Credit", "Pending", "COD", "SwiggySettlement"}) r.bills.push_back(bill(m, 40));
         },
         0, 0, 0},
        {"cash expense", [](Records &r) { r.expenses.push_back(expense("Cash", 50)); }, -50, 0, 0},
        {"expense before the anchor", [](Records &r) { r.expenses.push_back(expense("Cash", 50, -60)); }, 0, 0, 0},
        {"expense by a method the partner lists", [](Records &r) { r.expenses.push_back(expense("Cheque", 25)); }, 0, 0,
         -25},
        {"expense by a method nobody owns", [](Records &r) { r.expenses.push_back(expense("Voucher", 25)); }, 0, 0, 0},
        {"bank to drawer transfer", [](Records &r) { r.transfers.push_back(transfer("bank", "drawer", 300)); }, 300,
         -300, 0},
        {"transfer to itself", [](Records &r) { r.transfers.push_back(transfer("bank", "bank", 300)); }, 0, 0, 0},
        {"postings in and out, and one naming no account",
         [](Records &r) {
             r.postings.push_back(posting("partner", "in", 40));
             r.postings.push_back(posting("bank", "out", 15));
             r.postings.push_back(posting("", "in", 99));
             // An id that matches no account is dropped like an empty one and must not create a
             // fourth balance.
             r.postings.push_back(posting("gone", "in", 99));
         },
         0, -15, 40},
        {"cash purchase on the drawer; credit purchase nowhere",
         [](Records &r) {
             r.purchases.push_back(purchase("Cash", 70));
             // A credit purchase leaves the partner alone even though Credit is among its methods.
             r.purchases.push_back(purchase("Credit", 500));
         },
         -70, 0, 0},
    };
    for (const auto &c : cases) {
        Records records;
        c.add(records);
        const AccountBalances balances = records.over(restaurant());
        // The three index checks below need this size, hence ASSERT.
        ASSERT_EQ(balances.size(), 3u) << c.what;
        // The amounts are whole numbers, which a double holds exactly, so comparing for equality
        // is sound.
        EXPECT_EQ(balances[0], std::make_pair(QStringLiteral("drawer"), 1000 + c.drawer)) << c.what;
        EXPECT_EQ(balances[1], std::make_pair(QStringLiteral("bank"), 5000 + c.bank)) << c.what;
        EXPECT_EQ(balances[2], std::make_pair(QStringLiteral("partner"), 0 + c.partner)) << c.what;
    }
}

TEST(AccountBalancesTest, TheOldestAccountListingAMethodOwnsItRemovedOnesIncluded) {
    MoneyAccount oldCard = account("oldCard", 5, {"Card", "Card"});
    // Being inactive does not cost the account its claim: it is the oldest one listing Card, so
    // Card stays with it and newDrawer goes without.
    oldCard.isActive = false;
    const std::vector<MoneyAccount> accounts = {account("newDrawer", 1, {"Cash", "Card"}),
                                                account("oldDrawer", 4, {"Cash"}), oldCard};
    const auto claims = resolveMethodClaims(accounts);
    ASSERT_EQ(claims.size(), 3u);
    // The claims come back oldest first, although oldCard was passed in last.
    EXPECT_EQ(claims[0].id, QStringLiteral("oldCard"));
    EXPECT_EQ(claims[0].methods, QStringList{"Card"}) << "a repeated method counts once";
    EXPECT_EQ(claims[1].methods, QStringList{"Cash"});
    EXPECT_TRUE(claims[2].methods.isEmpty());
    EXPECT_TRUE(accounts[0].isDrawer()) << "the claims leave the accounts' own lists alone";

    Records records;
    records.bills = {bill("Cash", 100), bill("Card", 40)};
    records.expenses = {expense("Cash", 10)};
    records.purchases = {purchase("Cash", 5)};
    const AccountBalances balances = records.over(accounts);
    EXPECT_EQ(balanceOf(balances, "oldCard"), 40);
    // Cash belongs to oldDrawer alone: 100 from the bill, less 10 for the expense and 5 for the
    // purchase, makes 85.
    EXPECT_EQ(balanceOf(balances, "oldDrawer"), 85);
    EXPECT_EQ(balanceOf(balances, "newDrawer"), 0);
    // An unknown id gives no value, which differs from the real balance of 0 that newDrawer has.
    EXPECT_EQ(balanceOf(balances, "missing"), std::nullopt);
}

TEST(AccountBalancesTest, EachAccountCountsOnlyAfterItsOwnAnchor) {
    MoneyAccount drawer = account("drawer", 3, {"Cash"}, 200);
    MoneyAccount reanchored = account("bank", 2, {"Card"}, 500);
    reanchored.openingAt = DateTime::local(2026, 3, 10, 10);
    Records records;
    // Counted from 9:00, the card bills fall at 9:30, at 10:00 sharp and one second after. The
    // bank opens at 10:00, so only the last counts: 500 + 40 = 540.
    records.bills = {bill("Card", 100, 1800), bill("Card", 7, 3600), bill("Card", 40, 3601), bill("Cash", 30, 1800)};
    records.transfers = {transfer("drawer", "bank", 11)};
    const AccountBalances balances = records.over({drawer, reanchored});
    EXPECT_EQ(balanceOf(balances, "bank"), 540) << "only what is dated after 10:00";
    // The transfer at 9:01 leaves the drawer, 200 + 30 - 11 = 219, but comes before the bank's
    // anchor and is not added there. Each side of a transfer is judged by its own account.
    EXPECT_EQ(balanceOf(balances, "drawer"), 219);
}

TEST(AccountBalancesTest, PlainSumsInTheWrittenOrderWithoutRounding) {
    Records records;
    records.bills = {bill("Cash", 0.1), bill("Cash", 0.2)};
    records.expenses = {expense("Cash", 0.3)};
    const AccountBalances balances = records.over({account("drawer", 1, {"Cash"}, 0)});
    // Binary doubles cannot hold these fractions exactly, so a tiny remainder is left instead of
    // 0. The expected sum is written in the order bills, then expense, since another order could
    // round differently.
    EXPECT_EQ(balances.front().second, 0.0 + 0.1 + 0.2 - 0.3);
    EXPECT_NE(balances.front().second, 0.0);
    EXPECT_TRUE(Records().over({}).empty());
    Records purchaseOnly;
    purchaseOnly.purchases = {purchase("Cash", 70)};
    // A cash purchase needs an account that owns Cash; with only a card account present, the
    // balance stays at its opening 5.
    EXPECT_EQ(purchaseOnly.over({account("bank", 1, {"Card"}, 5)}).front().second, 5) << "no drawer, nothing reduced";
}

}  // namespace
