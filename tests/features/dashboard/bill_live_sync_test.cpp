/*
 * Follows bills from the simulated cloud into the local bill box and on into the dashboard
 * figures. A test writes bill documents as another till would, opens a container signed in with
 * some role, and listens to the sync provider; moving the clock then drives deliveries, retries
 * and the delayed refresh. The box is updated as bills arrive, whereas the figures wait for a
 * quiet spell, so the two are checked at different moments. The remaining tests cover which roles
 * mirror at all and how listening recovers when the sign-in is late.
 */
#include "features/dashboard/bill_live_sync.h"
#include "features/dashboard/dashboard_providers.h"

#include "core/database/database_service.h"
#include "core/database/repositories/bill_index.h"
#include "core/sync/back_office_mirrors.h"
#include "support/cloud_bill.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"
#include "support/signed_in_container.h"

using namespace features::dashboard;

namespace {

class BillLiveSyncTest : public testing_support::EngineWorld {
protected:
    BillLiveSyncTest() : EngineWorld(DateTime::local(2026, 3, 10, 12).microsecondsSinceEpoch()) {
        till = device();
        use(till);
    }
    // Outstanding work finishes here, while the boxes and the device it uses still exist.
    ~BillLiveSyncTest() override { settle(); }

    QVariantMap billDoc(const QString &id, double total, bool voided = false) {
        Bill b = testing_support::cashDiningBill(id, total);
        b.isCancelled = voided;
        return testing_support::billDocument(b);
    }
    void putBill(const QString &id, const QVariantMap &map) { put(QStringLiteral("restaurants/u1/bills/") + id, map); }

    testing_support::LocalBoxes boxes;
    testing_support::EngineDevice till;
};

TEST_F(BillLiveSyncTest, AnotherTillsBillsAndVoidsReachTheBoxAndTheFiguresAfterOneQuietRefresh) {
    // Written before anything listens, so this bill can arrive only through the initial catch-up.
    putBill("old", billDoc("old", 10));
    auto container = testing_support::containerSignedInAs(QStringLiteral("cashier"));
    auto figures =
        container->listen(dashboardDataProvider, state::Listener<DashboardData>([](const auto *, const auto &) {}));
    auto sync =
        container->listen(billLiveSyncProvider, state::Listener<std::monostate>([](const auto *, const auto &) {}));
    settle();
    EXPECT_TRUE(DatabaseService::billsBox().containsKey(box::Key("old"))) << "the gap of the last days is filled";
    EXPECT_TRUE(log.contains("[BillSync] applied 1 bill(s) from another device"));

    // The bills come 100 ms apart and each restarts the wait. 500 ms pass in the loop, yet the
    // figures still show 0 because no gap has reached 400 ms.
    for (int i = 0; i < 5; ++i) {
        putBill(QStringLiteral("n%1").arg(i), billDoc(QStringLiteral("n%1").arg(i), 100));
        advance(100);
    }
    EXPECT_EQ(container->read(dashboardDataProvider).billCount, 0) << "no refresh until 400 ms of quiet";
    // With the 100 ms after the last bill this makes 400 ms of quiet, and one refresh shows old
    // plus five new bills, 6 in all.
    advance(300);
    EXPECT_EQ(container->read(dashboardDataProvider).billCount, 6);

    // The same id comes back voided, so it must replace the stored bill and not add another.
    putBill("n0", billDoc("n0", 100, true));
    advance(kBillSyncRefreshMs);
    EXPECT_EQ(container->read(dashboardDataProvider).voidedBills.size(), 1u);
    const BillIndex &index = BillIndex::of(DatabaseService::billsBox());
    EXPECT_EQ(index.voided().size(), 1u) << "the index follows the box in place";

    // A bill that cannot be read is logged and skipped, and the next one still gets through.
    QVariantMap broken = billDoc("bad", 5);
    broken.insert(QStringLiteral("items"), QStringLiteral("not a list"));
    putBill("bad", broken);
    putBill("good", billDoc("good", 7));
    // The clock is not moved before these checks: the log and the box do not wait for the refresh
    // delay.
    EXPECT_TRUE(log.contains("[BillSync] skipped bad: "));
    EXPECT_TRUE(DatabaseService::billsBox().containsKey(box::Key("good")));

    removeDocument(QStringLiteral("restaurants/u1/bills/good"));
    EXPECT_TRUE(DatabaseService::billsBox().containsKey(box::Key("good"))) << "a removal stays local";
}

TEST_F(BillLiveSyncTest, OnlyDeskRolesMirrorAndAMissingRootRetriesEveryThreeSeconds) {
    putBill("a", billDoc("a", 10));
    // The box is shared by the whole test, so one role mirroring by mistake would also spoil the
    // admin check further down.
    for (const QString role : {"waiter", "kitchen", "delivery"}) {
        auto container = testing_support::containerSignedInAs(role);
        auto sync =
            container->listen(billLiveSyncProvider, state::Listener<std::monostate>([](const auto *, const auto &) {}));
        settle();
        EXPECT_FALSE(DatabaseService::billsBox().containsKey(box::Key("a"))) << role.toStdString();
    }
    // Set before the admin container listens, so its first attempt finds no root to read from.
    signedIn = false;
    auto container = testing_support::containerSignedInAs(QStringLiteral("admin"));
    auto sync =
        container->listen(billLiveSyncProvider, state::Listener<std::monostate>([](const auto *, const auto &) {}));
    advance(3'000);
    EXPECT_FALSE(DatabaseService::billsBox().containsKey(box::Key("a")));
    // The attempt after the first 3 s has already failed, so the bill must come with the next one,
    // at 6 s.
    signedIn = true;
    advance(3'000);
    EXPECT_TRUE(DatabaseService::billsBox().containsKey(box::Key("a")));
}

}  // namespace

namespace {

// A till that starts before its sign-in reaches the cloud: the refused listeners listen again,
// so the bills come once the sign-in is there, and the waits grow while it is not.
TEST_F(BillLiveSyncTest, ListenersRefusedBeforeTheSignInListenAgainOnceItIsThere) {
    putBill("a", billDoc("a", 10));
    // Refuses callers that have neither a uid nor privileges, and lets everyone else through.
    engine->setAccessRule([](const cloud::Caller &caller, const cloud::engine::AccessRequest &) -> std::optional<cloud::Error> {
        if (caller.uid.isEmpty() && !caller.privileged) return cloud::Error(cloud::ErrorCode::PermissionDenied, "not signed in");
        return std::nullopt;
    });
    // The device's cloud identity is emptied while the container counts as signed in as admin, so
    // the sync starts and is then refused.
    till.link->setCaller(cloud::Caller{});
    auto container = testing_support::containerSignedInAs(QStringLiteral("admin"));
    auto sync =
        container->listen(billLiveSyncProvider, state::Listener<std::monostate>([](const auto *, const auto &) {}));
    advance(10);
    EXPECT_TRUE(log.contains("[BillSync] stream error")) << log.lines().join("\n").toStdString();
    // Within these 2 s a retry is refused as well, and the next wait is announced as 4 s.
    advance(2'000);
    EXPECT_FALSE(DatabaseService::billsBox().containsKey(box::Key("a")));
    EXPECT_TRUE(log.contains("[BillSync] listening again in 4 s")) << log.lines().join("\n").toStdString();

    // Nothing signals the new identity to the sync in this test; the retry already scheduled picks
    // it up, hence the full 4 s below.
    till.link->setCaller(cloud::Caller{QStringLiteral("u1"), {}, false});
    advance(4'000);
    EXPECT_TRUE(DatabaseService::billsBox().containsKey(box::Key("a")));
    // A new bill within 10 ms shows that the stream is live again, not just that one catch-up read
    // succeeded.
    putBill("b", billDoc("b", 20));
    advance(10);
    EXPECT_TRUE(DatabaseService::billsBox().containsKey(box::Key("b")));
}

}  // namespace
