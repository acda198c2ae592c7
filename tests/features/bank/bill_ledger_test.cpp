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

}  // namespace
