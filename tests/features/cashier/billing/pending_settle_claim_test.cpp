/*
 * Checks the mark a till puts on a pay-later bill in the cloud before settling it, so that two
 * tills do not both take the money. Two devices share one bill document, and each claim or release
 * first switches to a device and sets its session id. Claims run as coroutines whose answer lands
 * in a shared slot once the cloud has been settled. The tests cover a race, the owner and lifetime
 * of the mark, the bills that may be claimed, and a till without a connection.
 */
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "support/engine_world.h"

#include <gtest/gtest.h>

namespace {

const QString kBill = QStringLiteral("restaurants/u1/bills/b1");

// Two tills of one restaurant settling the same pay-later bill.
class PendingSettleClaimTest : public testing_support::EngineWorld {
protected:
    PendingSettleClaimTest() : EngineWorld(DateTime::local(2026, 3, 14, 10, 0).microsecondsSinceEpoch()) {
        tillA = device();
        tillB = device();
        put(kBill, {{"billNumber", "ZRBW0007"}, {"paymentMethod", "Pending"}, {"total", 120.0}});
    }
    // Starts the claim as `till`; the answer lands in the returned slot once the cloud replies.
    std::shared_ptr<std::optional<bool>> startClaim(const testing_support::EngineDevice &till, const QString &id) {
        // The device in use and the session id are shared by both tills, so they are set anew
        // before each claim. In the race the second start overwrites them before the first is
        // answered.
        use(till);
        deviceSession.id = id;
        auto answer = std::make_shared<std::optional<bool>>();
        // The slot is passed as a parameter and not captured, because a coroutine copies its
        // parameters into its own frame while captures would die with the temporary lambda.
        async::fireAndForget(
            [](std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
                auto claiming = FirebaseService::claimPendingSettle(QStringLiteral("b1"), QStringLiteral("Credit"));
                *out = co_await claiming;
            }(answer),
            QStringLiteral("test"));
        return answer;
    }
    // An answer that never comes fails the test here and then counts as a refusal, so the empty
    // slot is not read.
    bool claim(const testing_support::EngineDevice &till, const QString &id) {
        auto answer = startClaim(till, id);
        settle();
        EXPECT_TRUE(answer->has_value());
        return answer->value_or(false);
    }
    void release(const testing_support::EngineDevice &till, const QString &id) {
        use(till);
        deviceSession.id = id;
        run(FirebaseService::releasePendingSettle(QStringLiteral("b1"), QStringLiteral("Credit")));
    }
    QString holder() { return stored(kBill)->value("settleClaim").toMap().value("deviceId").toString(); }

    testing_support::EngineDevice tillA;
    testing_support::EngineDevice tillB;
};

TEST_F(PendingSettleClaimTest, TwoTillsSettlingAtOnceGetOneGrant) {
    // Both claims are under way before the cloud gets to reply, which is what makes this a race.
    auto a = startClaim(tillA, "A");
    auto b = startClaim(tillB, "B");
    settle();
    ASSERT_TRUE(a->has_value() && b->has_value());
    EXPECT_NE(**a, **b) << "exactly one till may settle";
    EXPECT_EQ(holder(), **a ? "A" : "B");
}

TEST_F(PendingSettleClaimTest, TheMarkHoldsForFiveMinutesAndOnlyItsOwnerReleasesIt) {
    EXPECT_TRUE(claim(tillA, "A"));
    EXPECT_FALSE(claim(tillB, "B"));
    EXPECT_TRUE(claim(tillA, "A")) << "a till's own mark is no obstacle";
    release(tillB, "B");
    EXPECT_EQ(holder(), "A") << "another device's mark stays";
    release(tillA, "A");
    EXPECT_FALSE(stored(kBill)->contains("settleClaim"));
    EXPECT_TRUE(claim(tillB, "B"));

    // One millisecond short of the lifetime B's mark still holds; at exactly the full lifetime it
    // has lapsed and A may take it over.
    advance(FirebaseService::kSettleMarkLifetimeMs - 1);
    EXPECT_FALSE(claim(tillA, "A"));
    advance(1);
    EXPECT_TRUE(claim(tillA, "A")) << "a mark left behind by a till that crashed expires";
    EXPECT_EQ(holder(), "A");
}

TEST_F(PendingSettleClaimTest, OnlyAStillPendingLiveBillIsGranted) {
    struct Case {
        QVariantMap doc;
        bool granted;
    } cases[] = {
        {{{"paymentMethod", "Cash"}}, false},
        {{{"paymentMethod", "Pending"}, {"isCancelled", true}}, false},
        {{{"paymentMethod", "Pending"}, {"isCancelled", false}}, true},
    };
    for (const Case &c : cases) {
        put(kBill, c.doc);
        EXPECT_EQ(claim(tillA, "A"), c.granted) << c.doc.value("paymentMethod").toString().toStdString();
    }
    removeDocument(kBill);
    EXPECT_TRUE(claim(tillB, "B")) << "a bill not yet in the cloud";
    EXPECT_FALSE(stored(kBill)) << "and the claim creates no document";

    put(kBill, {{"paymentMethod", "Pending"}});
    EXPECT_TRUE(claim(tillA, "A"));
    // Only B loses its connection, so the cloud copy still names A although B is granted too.
    tillB.link->setOnline(false);
    EXPECT_TRUE(claim(tillB, "B")) << "offline: granted, the local re-read stays the guard";
    EXPECT_EQ(holder(), "A");
}

}  // namespace
