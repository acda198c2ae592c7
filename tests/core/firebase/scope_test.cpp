/*
 * Checks how the gateway decides whose data it works on: the owner's uid, the active business, and
 * the document path built from the two. The session box is asked first and the signed-in account
 * only when the box gives no usable text; without an owner there is no path. The tests change the
 * session map and the test device between calls, so the answers must follow the current state.
 * Nested restore guards and the pending-settle claim with an unreachable cloud are covered too.
 */
#include "gateway_fixture.h"

#include "core/database/database_service.h"
#include "support/test_support.h"

using testing_support::runTask;

namespace {

struct UidCase {
    const char *name;
    bool boxOpen;
    QVariant boxUid;  // invalid: no key
    std::optional<QString> account;
    std::optional<QString> expected;
};

class ScopeTest : public GatewayTest {};

// An empty or non-text uid in the box counts as none, so the account answers. A uid that is used
// keeps its spaces as they are, unlike the business id, which is trimmed.
TEST_F(ScopeTest, OwnerUidComesFromTheBoxThenTheAccount) {
    const UidCase cases[] = {
        {"box wins over account", true, QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("u1")},
        {"box uid not trimmed", true, QStringLiteral(" u1 "), std::nullopt, QStringLiteral(" u1 ")},
        {"closed box", false, QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("u2")},
        {"empty box uid", true, QStringLiteral(""), QStringLiteral("u2"), QStringLiteral("u2")},
        {"non-text box uid", true, QVariant(qlonglong(7)), QStringLiteral("u2"), QStringLiteral("u2")},
        {"no key", true, QVariant(), QStringLiteral("u2"), QStringLiteral("u2")},
        {"empty account", true, QVariant(), QStringLiteral(""), std::nullopt},
        {"nobody", true, QVariant(), std::nullopt, std::nullopt},
    };
    for (const UidCase &c : cases) {
        SCOPED_TRACE(c.name);
        sessionOpen = c.boxOpen;
        session.clear();
        if (c.boxUid.isValid()) session.insert(QStringLiteral("uid"), c.boxUid);
        device.setSignedInUid(c.account);
        EXPECT_EQ(FirebaseService::safeRestaurantUid(), c.expected);
    }
}

// The second pair, u3 against u4, differs as well but adds no line. The one note therefore names
// u1 and u2, while the uid returned is the box's both times.
TEST_F(ScopeTest, MismatchNoteIsWrittenOncePerRun) {
    device.setSignedInUid(QStringLiteral("u2"));
    EXPECT_EQ(FirebaseService::safeRestaurantUid(), QStringLiteral("u1"));
    session.insert(QStringLiteral("uid"), QStringLiteral("u3"));
    device.setSignedInUid(QStringLiteral("u4"));
    EXPECT_EQ(FirebaseService::safeRestaurantUid(), QStringLiteral("u3"));
    int notes = 0;
    for (const QString &line : log.lines()) {
        if (!line.startsWith(QLatin1String("safeRestaurantUid: "))) continue;
        ++notes;
        EXPECT_TRUE(line.contains(QLatin1String("u1")) && line.contains(QLatin1String("u2")));
        EXPECT_TRUE(
            line.endsWith(QLatin1String("(this is normal for cross-tablet staff sessions; a problem only if "
                                        "BOTH the owner AND the kitchen are on the same tablet)")));
    }
    EXPECT_EQ(notes, 1);
}

// The throw is caught inside the lookups: the uid falls through to the account, while the business
// id has no second source and comes back empty.
TEST_F(ScopeTest, SessionBoxFailureCountsAsNoValue) {
    struct BrokenBox : firebase::DeviceSession {
        std::optional<QVariant> sessionValue(const QString &) const override { throw std::runtime_error("box broken"); }
    };
    const testing_support::Installed<BrokenBox> broken;
    device.setSignedInUid(QStringLiteral("u2"));
    EXPECT_EQ(FirebaseService::safeRestaurantUid(), QStringLiteral("u2"));
    EXPECT_EQ(FirebaseService::activeBusinessId(), std::nullopt);
}

// A box uid needs neither the account nor a store, so a throwing account lookup and a missing
// store leave the answer unchanged.
TEST_F(ScopeTest, CloudNeverStartedLeavesTheBoxUid) {
    device.setAccountThrows(true);
    EXPECT_EQ(FirebaseService::safeRestaurantUid(), QStringLiteral("u1"));
    FirebaseService::setStore(nullptr);
    EXPECT_EQ(FirebaseService::safeRestaurantUid(), QStringLiteral("u1"));
}

// A business id that is blank after trimming, or not text, means the main restaurant, so the root
// stays at the owner's own document. Files are stored under the same base as the documents.
TEST_F(ScopeTest, ActiveBusinessAndRootFollowTheSession) {
    struct Case {
        QVariant business;
        std::optional<QString> id;
        std::optional<QString> root;
    };
    const Case cases[] = {
        {QStringLiteral("  b7 "), QStringLiteral("b7"), QStringLiteral("restaurants/u1/businesses/b7")},
        {QStringLiteral("   "), std::nullopt, QStringLiteral("restaurants/u1")},
        {QVariant(qlonglong(7)), std::nullopt, QStringLiteral("restaurants/u1")},
        {QVariant(), std::nullopt, QStringLiteral("restaurants/u1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.business.toString().toStdString());
        // Removes what the case before left behind; the last case inserts nothing and would
        // otherwise see the number 7.
        session.remove(QStringLiteral("activeBusinessId"));
        if (c.business.isValid()) session.insert(QStringLiteral("activeBusinessId"), c.business);
        EXPECT_EQ(FirebaseService::activeBusinessId(), c.id);
        EXPECT_EQ(FirebaseService::restaurantDoc(), c.root);
        EXPECT_EQ(FirebaseService::storageBase(), c.root);
    }
}

TEST_F(ScopeTest, RestaurantDocFor) {
    EXPECT_EQ(FirebaseService::restaurantDocFor(QString(), QStringLiteral("b1")), std::nullopt);
    EXPECT_EQ(FirebaseService::restaurantDocFor(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(FirebaseService::restaurantDocFor(QStringLiteral("u1"), std::nullopt), QStringLiteral("restaurants/u1"));
    EXPECT_EQ(FirebaseService::restaurantDocFor(QStringLiteral("u1"), QStringLiteral(" b2 ")),
              QStringLiteral("restaurants/u1/businesses/b2"));
    // Ids that would reach into another document give no scope at all.
    EXPECT_EQ(FirebaseService::restaurantDocFor(QStringLiteral("u1/bills/x"), std::nullopt), std::nullopt);
    EXPECT_EQ(FirebaseService::restaurantDocFor(QStringLiteral("u1"), QStringLiteral("b2/x/y")), std::nullopt);
}

TEST_F(ScopeTest, NoOwnerMeansNoScope) {
    session.clear();
    // Without this the account would step in for the cleared box.
    device.setSignedInUid(std::nullopt);
    EXPECT_EQ(FirebaseService::restaurantDoc(), std::nullopt);
    EXPECT_EQ(FirebaseService::storageBase(), std::nullopt);
}

// Guards are counted: after two begins the first end still leaves a restore running. An end with
// no begin keeps the count at 0, so it cannot cancel a guard opened later.
TEST_F(ScopeTest, RestoreGuardNestsAndNeverGoesBelowZero) {
    const uint64_t issuedBefore = DatabaseService::issuedNumbersGeneration();
    FirebaseService::endRestoreGuard();
    EXPECT_EQ(FirebaseService::restoreCount(), 0);
    FirebaseService::beginRestoreGuard();
    FirebaseService::beginRestoreGuard();
    EXPECT_EQ(DatabaseService::issuedNumbersGeneration() - issuedBefore, 2u) << "each restore forgets the issued numbers";
    FirebaseService::endRestoreGuard();
    EXPECT_TRUE(FirebaseService::isRestoring());
    FirebaseService::endRestoreGuard();
    EXPECT_FALSE(FirebaseService::isRestoring());
    FirebaseService::endRestoreGuard();
    EXPECT_EQ(FirebaseService::restoreCount(), 0);
}

// Offline the claim is granted, so the bill can be settled without an answer from the cloud. The
// release then leaves no write behind that would go out later.
TEST_F(ScopeTest, AnUnreachableCloudGrantsThePendingSettleClaimAndQueuesNothing) {
    device.setOffline(true);
    EXPECT_TRUE(runTask(FirebaseService::claimPendingSettle(QStringLiteral("b1"), QStringLiteral("Cash"))));
    runTask(FirebaseService::releasePendingSettle(QStringLiteral("b1"), QStringLiteral("Cash")));
    EXPECT_EQ(device.queuedWrites(), 0u);
}

}  // namespace
