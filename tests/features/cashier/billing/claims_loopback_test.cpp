// The two claims tills race for, on a zerbano-cloud server on loopback.
#include "support/loopback_world.h"

#include "cloud/engine/engine.h"
#include "support/test_support.h"

namespace {

using Claim = FirebaseService::CloseBatchClaim;

class ClaimsLoopbackTest : public testing_support::LoopbackWorld {
protected:
    // The device id the next claim reads (each starts at once, so it keeps its own).
    void actAs(int till) { deviceSession.id = QStringLiteral("till-%1").arg(till); }
    void put(const QString &path, const QVariantMap &data) {
        cloud::CommitRequest r;
        r.writes.push_back({cloud::Write::Kind::Set, path, data, false, {}});
        world.engine->commit(cloud::Caller{{}, {}, true}, r);
    }
};

TEST_F(ClaimsLoopbackTest, OneTillClaimsACloseBatchAndItsNumberClosesIt) {
    const auto [a, b] = race<Claim>([this](int till) {
        actAs(till);
        return FirebaseService::claimCloseBatch(QStringLiteral("batch-1"));
    });
    ASSERT_TRUE((a == Claim::granted) != (b == Claim::granted)) << int(a) << " " << int(b);
    const int winner = a == Claim::granted ? 0 : 1;
    EXPECT_EQ(world.stored("restaurants/u1/close_batch_claims/batch-1")->value("deviceId"),
              QStringLiteral("till-%1").arg(winner));

    cloud::Firestore::setInstance(winner == 0 ? first.db : second.db);
    actAs(winner);
    testing_support::runTask(FirebaseService::recordCloseBatchBill(QStringLiteral("batch-1"), QStringLiteral("W0007")));
    const auto [x, y] = race<Claim>([this](int till) {
        actAs(till);
        return FirebaseService::claimCloseBatch(QStringLiteral("batch-1"));
    });
    EXPECT_EQ(x, Claim::refused);
    EXPECT_EQ(y, Claim::refused) << "a claim with a bill number is never granted again";
}

TEST_F(ClaimsLoopbackTest, OneTillSettlesAPendingBill) {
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
