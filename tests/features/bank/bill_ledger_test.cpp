// The packed ledger of the bills box follows every change the box reports once it was built, so
// the balances over it stay those over the box's bills in the box's order.
#include "features/bank/account_balances.h"
#include "features/bank/bill_ledger.h"

#include "core/database/database_service.h"
#include "support/local_boxes.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace features::bank;

namespace {

std::shared_ptr<Bill> bill(const QString &id, const QString &method, double total, int minutesAfter = 5) {
    auto b = std::make_shared<Bill>();
    b->id = id;
    b->paymentMethod = method;
    b->total = total;
    b->splitCash = total / 3;
    b->splitCard = total - total / 3;
    b->tipAmount = 0.1;
    b->dateTime = DateTime::local(2026, 3, 10, 9).addSeconds(60 * minutesAfter);
    return b;
}

TEST(BillLedgerTest, FollowsEveryChangeOfTheBoxInItsOrder) {
    testing_support::LocalBoxes boxes;
    auto &box = DatabaseService::billsBox();
    auto put = [&](const std::shared_ptr<Bill> &b) { testing_support::runTask(box.put(b->id, b)); };
    MoneyAccount drawer;
    drawer.id = "drawer";
    drawer.methods = {"Cash"};
    drawer.openingAt = DateTime::local(2026, 3, 10, 9);
    MoneyAccount bank = drawer;
    bank.id = "bank";
    bank.methods = {"Card", "UPI", "Cheque"};
    bank.createdAt = drawer.createdAt.addSeconds(1);
    const std::vector<MoneyAccount> claims = resolveMethodClaims({drawer, bank});
    auto balances = [&](const BillLedger &ledger) { return balancesOfAccounts(claims, ledger, {}, {}, {}, {}); };
    auto expected = [&] { return balancesOfAccounts(claims, box.values(), {}, {}, {}, {}); };

    put(bill("b2", "Cash", 100.1));
    put(bill("b4", "Split", 90.3));
    EXPECT_EQ(balances(BillLedger::of(box)), expected());

    const std::vector<std::function<void()>> changes = {
        [&] { put(bill("b3", "Card", 33.7)); },             // a new key between two
        [&] { put(bill("b1", "Cheque", 12.5)); },           // before all, a method not seen yet
        [&] { put(bill("b4", "UPI", 90.3)); },              // stored again, paid otherwise
        [&] { put(bill("b2", "Cash", 100.1, -10)); },       // moved before the anchor
        [&] { testing_support::runTask(box.remove("b3")); },
        [&] { testing_support::runTask(box.clear()); },
        [&] { put(bill("b9", "Card", 7)); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        const BillLedger &ledger = BillLedger::of(box);
        EXPECT_EQ(ledger.rows().size(), std::size_t(box.count())) << "change " << i;
        EXPECT_EQ(balances(ledger), expected()) << "change " << i;
    }
}

// At a start the ledger is packed a slice of bills per turn: whole when the box holds still; a
// write between two slices drops it, and so does a question that packed the ledger first.
TEST(BillLedgerTest, APreparedLedgerIsPackedASlicePerTurn) {
    MoneyAccount drawer;
    drawer.id = "drawer";
    drawer.methods = {"Cash"};
    drawer.openingAt = DateTime::local(2026, 3, 10, 9);
    const std::vector<MoneyAccount> claims = resolveMethodClaims({drawer});
    const auto balances = [&](const BillLedger &ledger) { return balancesOfAccounts(claims, ledger, {}, {}, {}, {}); };
    const auto expected = [&] { return balancesOfAccounts(claims, DatabaseService::billsBox().values(), {}, {}, {}, {}); };
    const auto put = [](const std::shared_ptr<Bill> &b) { testing_support::runTask(DatabaseService::billsBox().put(b->id, b)); };
    const QStringList methods{"Cash", "Card", "Split", "UPI"};
    // Each case on boxes of its own, which no ledger names yet.
    const auto fill = [&] {
        for (int i = 0; i < 9; ++i) put(bill(QStringLiteral("p%1").arg(i), methods[i % 4], 10.5 * i, i));
    };

    for (const std::size_t perTurn : {std::size_t(1), std::size_t(4), std::size_t(9), std::size_t(20)}) {
        SCOPED_TRACE(perTurn);
        testing_support::LocalBoxes boxes;
        fill();
        auto &box = DatabaseService::billsBox();
        ASSERT_FALSE(BillLedger::isReadyFor(box));
        testing_support::runTask(BillLedger::prepare(DatabaseService::openBillsBox, perTurn));
        ASSERT_TRUE(BillLedger::isReadyFor(box));
        EXPECT_EQ(BillLedger::of(box).rows().size(), std::size_t(box.count()));
        EXPECT_EQ(balances(BillLedger::of(box)), expected());
        put(bill("p3", "Cash", 44));  // and it follows the box from there
        EXPECT_TRUE(BillLedger::isReadyFor(box));
        EXPECT_EQ(balances(BillLedger::of(box)), expected());
    }
    {
        testing_support::LocalBoxes boxes;
        fill();
        QCoro::Task<> preparing = BillLedger::prepare(DatabaseService::openBillsBox, 1);
        put(bill("p5", "Cash", 71));  // between two slices
        testing_support::runTask(std::move(preparing));
        EXPECT_FALSE(BillLedger::isReadyFor(DatabaseService::billsBox()));
        EXPECT_EQ(balances(BillLedger::of(DatabaseService::billsBox())), expected());
    }
    {
        testing_support::LocalBoxes boxes;
        fill();
        QCoro::Task<> preparing = BillLedger::prepare(DatabaseService::openBillsBox, 1);
        const BillLedger *asked = &BillLedger::of(DatabaseService::billsBox());
        testing_support::runTask(std::move(preparing));
        EXPECT_EQ(&BillLedger::of(DatabaseService::billsBox()), asked);
        EXPECT_EQ(balances(*asked), expected());
    }
    testing_support::runTask(BillLedger::prepare([]() -> box::TypedBox<Bill> * { return nullptr; }));  // closed
}

}  // namespace
