// The two claims tills race for, on a zerbano-cloud server on loopback.
#include "features/cashier/billing/flows/seat_bill_claim.h"
#include "support/loopback_world.h"

#include "support/server_writes.h"
#include "support/test_support.h"

namespace {

using Claim = FirebaseService::CloseBatchClaim;

// race hands the callback till 0 or 1 and returns the two outcomes in that order. Both tills share
// one deviceSession, so a callback has to set the id before it starts its claim.
class ClaimsLoopbackTest : public testing_support::LoopbackWorld {
protected:
    // The device id the next claim reads (each starts at once, so it keeps its own).
    void actAs(int till) { deviceSession.id = QStringLiteral("till-%1").arg(till); }
    void put(const QString &path, const QVariantMap &data) { testing_support::putAsServer(*world.engine, path, data); }
};

TEST_F(ClaimsLoopbackTest, OneTillClaimsACloseBatchAndItsNumberClosesIt) {
    const auto [a, b] = race<Claim>([this](int till) {
        actAs(till);
        return FirebaseService::claimCloseBatch(QStringLiteral("batch-1"));
    });
    // Comparing the two equalities with != holds when just one till was granted; the numbers
    // printed on failure show what each of them got.
    ASSERT_TRUE((a == Claim::granted) != (b == Claim::granted)) << int(a) << " " << int(b);
    const int winner = a == Claim::granted ? 0 : 1;
    EXPECT_EQ(world.stored("restaurants/u1/close_batch_claims/batch-1")->value("deviceId"),
              QStringLiteral("till-%1").arg(winner));

    // After the race the current database may be either till's, so the winner's is selected again,
    // with its device id, before the bill number is recorded.
    cloud::Firestore::setInstance(winner == 0 ? first.db : second.db);
    actAs(winner);
    testing_support::runTask(FirebaseService::recordCloseBatchBill(QStringLiteral("batch-1"), QStringLiteral("W0007")));
    // The winner takes part again and is refused as well: once the number is stored, having held
    // the claim gives no further right to it.
    const auto [x, y] = race<Claim>([this](int till) {
        actAs(till);
        return FirebaseService::claimCloseBatch(QStringLiteral("batch-1"));
    });
    EXPECT_EQ(x, Claim::refused);
    EXPECT_EQ(y, Claim::refused) << "a claim with a bill number is never granted again";
}

TEST_F(ClaimsLoopbackTest, OneTillBillsASeatBothLoadedInTheirOwnOrder) {
    using features::cashier::SeatBillClaim;
    // Each till loaded the seat's rounds in another order; both name them by the same round.
    const auto [a, b] = race<SeatBillClaim>([this](int till) {
        actAs(till);
        // Had each till keyed its claim by the first round in its own list, they would have
        // claimed WO-2 and WO-1 and both would have won. A shared key makes them meet on one
        // document.
        return features::cashier::claimSeatBill(till == 0 ? QStringList{"WO-2", "WO-1"} : QStringList{"WO-1", "WO-2"});
    });
    ASSERT_NE(a.refused, b.refused);
    const SeatBillClaim &won = a.refused ? b : a;
    EXPECT_EQ(won.key, std::optional<QString>("WO-1"));
    EXPECT_FALSE((a.refused ? a : b).key) << "the refused till holds nothing to record or release";

    cloud::Firestore::setInstance(a.refused ? second.db : first.db);
    actAs(a.refused ? 1 : 0);
    testing_support::runTask(features::cashier::recordSeatBill(won, QStringLiteral("W0009")));
    EXPECT_EQ(world.stored("restaurants/u1/close_batch_claims/WO-1")->value("billNumber"), QVariant("W0009"));
    EXPECT_TRUE(testing_support::runTask(features::cashier::claimSeatBill({"WO-1"})).refused)
        << "a billed seat is never billed again";
    EXPECT_FALSE(testing_support::runTask(features::cashier::claimSeatBill({})).refused) << "nothing linked, nothing to claim";
}

TEST_F(ClaimsLoopbackTest, OneTillSettlesAPendingBill) {
    // Written as the server, so both tills start from a stored Pending bill that neither has
    // claimed yet.
    put("restaurants/u1/bills/b1", {{"billNumber", "W0007"}, {"paymentMethod", "Pending"}, {"total", 120.0}});
    const auto [a, b] = race<bool>([this](int till) {
        actAs(till);
        return FirebaseService::claimPendingSettle(QStringLiteral("b1"), QStringLiteral("Credit"));
    });
    EXPECT_NE(a, b) << "exactly one till may settle";
    EXPECT_EQ(world.stored("restaurants/u1/bills/b1")->value("settleClaim").toMap().value("deviceId"),
              QStringLiteral("till-%1").arg(a ? 0 : 1));
}

}  // namespace
