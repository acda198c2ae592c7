/*
 * Checks how AuthNotifier restores a stored session. The load starts when the notifier is
 * constructed, so each table case first fills the session box and sets what the fake cloud will
 * say, then builds the notifier and compares its state and the side effects. A stored session is
 * dropped as stale when another user is signed in and the token names a different owner; where the
 * cloud gives no clear answer, the session is kept. The last test covers a session box that cannot
 * be opened.
 */
#include "session_fakes.h"

#include "features/auth/auth_notifier.h"
#include "features/auth/session_box.h"

#include "core/utils/clock.h"
#include "core/utils/log.h"

#include <gtest/gtest.h>

namespace {

// The odd 123 ms would be lost if the time were cut to whole seconds on the way.
constexpr int64_t kLoginMillis = 1'700'000'000'123;

using Stored = std::vector<std::pair<QString, box::Value>>;

// Values as the box holds them, with loginTime in milliseconds; ownerSession() is the session that
// a load should make of them.
Stored ownerRecord(const QString &uid) {
    return {{"phone", "9876543210"}, {"name", "Asha"}, {"uid", uid}, {"loginTime", int64_t(kLoginMillis)}};
}

// Fields not set here keep the defaults of AuthSession, so a comparison with it also covers what a
// load gives for missing keys.
AuthSession ownerSession(const QString &uid) {
    AuthSession s;
    s.phone = QStringLiteral("9876543210");
    s.name = QStringLiteral("Asha");
    s.uid = uid;
    s.loginTime = DateTime::fromMillisecondsSinceEpoch(kLoginMillis);
    return s;
}

// A session without an owner whose "allowedScreens" holds `screens`.
Stored withScreens(box::Value screens) {
    return {{"phone", "9876543210"}, {"name", "Asha"}, {"loginTime", kLoginMillis}, {"allowedScreens", screens}};
}

// The uid is empty because withScreens() stores none.
AuthSession screensSession(QStringList screens) {
    AuthSession s = ownerSession(QString());
    s.allowedScreens = std::move(screens);
    return s;
}

struct Case {
    const char *name;
    Stored stored;
    // An outer value that holds none is an event saying nobody is signed in. That is why
    // std::nullopt and std::optional<QString>() mean different things in the table.
    std::optional<std::optional<QString>> firstState;  // none: no event comes
    // This decides when no event comes in time. A signed-out event wins over it: with owner-2
    // still current, that case keeps the session.
    std::optional<QString> currentUser;
    // An empty map is different from none: the token was read but carries no claim.
    std::optional<QVariantMap> claims;  // none: unreadable token
    std::optional<AuthSession> expected;
    // In these cases only a stale session is cleared. A record rejected for a missing or wrong
    // value stays in the box.
    bool cleared = false;
    // Zero where the load ends without asking the cloud, because the record is unusable or has no
    // uid to compare.
    int firstStateAsked = 1;
    bool oddTokenError = false;
};

TEST(SessionLoadTest, StoredSessionLoadsUnlessStaleOrIncomplete) {
    AuthSession staff = ownerSession(QStringLiteral("owner-1"));
    staff.role = QStringLiteral("cashier");
    staff.staffId = QStringLiteral("staff-9");
    staff.activeBusinessId = QStringLiteral("biz-2");
    staff.country = QStringLiteral("AE");
    staff.allowedScreens = QStringList{QStringLiteral("menu"), QStringLiteral("reports")};
    Stored staffRecord = ownerRecord(QStringLiteral("owner-1"));
    staffRecord.insert(staffRecord.end(), {{"role", "cashier"},
                                           {"staffId", "staff-9"},
                                           {"activeBusinessId", "biz-2"},
                                           {"country", "AE"},
                                           {"allowedScreens", box::ValueList{"menu", "reports"}}});
    // With owner-1 stored and owner-2 signed in, a claim for owner-3 ties the signed-in user to
    // another owner, which makes the session stale.
    const QVariantMap otherClaim{{"restaurantUid", "owner-3"}};

    const Case cases[] = {
        {"no login time", {{"phone", "1"}, {"name", "A"}}, QString("u"), {}, {}, std::nullopt, false, 0},
        {"defaults for missing keys",
         {{"phone", "9876543210"}, {"name", "Asha"}, {"loginTime", kLoginMillis}},
         QString("other"),
         QString("other"),
         otherClaim,
         ownerSession(QString()),
         false,
         0},
        {"every key stored", staffRecord, QString("owner-1"), {}, {}, staff, false, 1},
        {"same cloud user", ownerRecord("owner-1"), QString("owner-1"), {}, {}, ownerSession("owner-1"), false, 1},
        {"other user without claim",
         ownerRecord("owner-1"),
         QString("owner-2"),
         {},
         QVariantMap{},
         ownerSession("owner-1"),
         false,
         1},
        {"other user, claim names the owner",
         ownerRecord("owner-1"),
         QString("owner-2"),
         {},
         QVariantMap{{"restaurantUid", "owner-1"}},
         ownerSession("owner-1"),
         false,
         1},
        {"other user, other claim: stale",
         ownerRecord("owner-1"),
         QString("owner-2"),
         {},
         otherClaim,
         std::nullopt,
         true,
         1},
        {"other user, unreadable token",
         ownerRecord("owner-1"),
         QString("owner-2"),
         {},
         std::nullopt,
         ownerSession("owner-1"),
         false,
         1},
        {"other user, token read fails with no std::exception",
         ownerRecord("owner-1"),
         QString("owner-2"),
         {},
         std::nullopt,
         ownerSession("owner-1"),
         false,
         1,
         true},
        {"signed-out state event", ownerRecord("owner-1"), std::optional<QString>(), QString("owner-2"), otherClaim,
         ownerSession("owner-1"), false, 1},
        {"no event in 5 s, nobody signed in", ownerRecord("owner-1"), std::nullopt, std::nullopt, otherClaim,
         ownerSession("owner-1"), false, 1},
        {"no event in 5 s, other user signed in", ownerRecord("owner-1"), std::nullopt, QString("owner-2"), otherClaim,
         std::nullopt, true, 1},
        {"login time of the wrong kind",
         {{"phone", "1"}, {"name", "A"}, {"loginTime", "yesterday"}},
         QString("u"),
         {},
         {},
         std::nullopt,
         false,
         0},
        {"screens stored as one text", withScreens("menu"), QString("u"), {}, {}, std::nullopt, false, 0},
        {"screens of another list kind",
         withScreens(std::vector<int64_t>{1, 2}),
         QString("u"),
         {},
         {},
         screensSession({"1", "2"}),
         false,
         0},
        {"screens holding a list and an absent value",
         withScreens(box::ValueList{"menu", box::ValueList{"a", 7}, box::Value()}),
         QString("u"),
         {},
         {},
         screensSession({"menu", "[a, 7]", "null"}),
         false,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedManualClock clock;
        auto cloud = std::make_shared<FakeCloud>();
        auto device = std::make_shared<FakeDevice>();
        // The record has to be in the box before the notifier exists, since its constructor
        // already starts the load.
        for (const auto &[key, value] : c.stored) testing_support::runTask(device->box->put(key, value));
        cloud->firstState = c.firstState;
        cloud->current = c.currentUser;
        cloud->claims = c.claims;
        cloud->oddTokenError = c.oddTokenError;

        auto notifier =
            std::make_shared<AuthNotifier>(SessionServices{cloud, cloud, device}, [] { return QString("IN"); });
        const auto loaded = notifier->loadedSignal();
        // Still open here means that the load is waiting for a state event. One millisecond short
        // of the limit it must go on waiting, and the last millisecond ends it.
        if (!loaded->isCompleted()) {
            clock->advance(AuthNotifier::kAuthStateWaitMs - 1);
            EXPECT_FALSE(loaded->isCompleted());
            clock->advance(1);
        }
        EXPECT_TRUE(loaded->isCompleted());
        EXPECT_EQ(notifier->state(), c.expected);
        EXPECT_EQ(cloud->firstStateAsked, c.firstStateAsked);
        EXPECT_EQ(device->box->isEmpty(), c.cleared);
        // A stale session costs exactly one sign-out and one data clear, along with the emptied
        // box.
        EXPECT_EQ(cloud->signOuts, c.cleared ? 1 : 0);
        EXPECT_EQ(device->dataClears, c.cleared ? 1 : 0);
        EXPECT_EQ(device->seeded, c.expected ? QStringList{c.expected->country} : QStringList{});
        // Lets a firstAuthState() call that is still suspended on the gate run to its end before
        // the case's objects go away.
        cloud->never.release();
    }
}

// A session box that cannot be opened.
struct BrokenDevice : FakeDevice {
    QCoro::Task<box::UntypedBox *> sessionBox() override {
        throw std::runtime_error("box locked by another process");
        // Never reached, but it makes the function a coroutine, so the exception comes out where
        // the task is awaited and not at the call itself.
        co_return nullptr;
    }
};

TEST(SessionLoadTest, AnUnopenableBoxLeavesTheDeviceSignedOutAndStillCompletesTheLoad) {
    // Has to exist before the notifier, because the failure is logged while the notifier is being
    // constructed.
    LogCapture log;
    auto cloud = std::make_shared<FakeCloud>();
    auto notifier = std::make_shared<AuthNotifier>(SessionServices{cloud, cloud, std::make_shared<BrokenDevice>()},
                                                   [] { return QString("IN"); });
    // The signal completes on failure too, so code that waits for the load does not hang.
    EXPECT_TRUE(notifier->loadedSignal()->isCompleted());
    EXPECT_FALSE(notifier->state());
    EXPECT_TRUE(log.contains(QStringLiteral("[Auth] session load failed: box locked by another process")));
    // Sign-ins still publish the session even though the box cannot be written.
    testing_support::runTask(
        notifier->loginAsWindowsAdmin({}, QStringLiteral("AE"), QStringLiteral("Cafe"), QStringLiteral("owner-1")));
    // AE comes from the login's argument, not from the callback, which would give IN. The session
    // lives in memory although its write was skipped and logged.
    EXPECT_EQ(notifier->state()->country, QStringLiteral("AE"));
    EXPECT_TRUE(log.contains(QStringLiteral("[Auth] session box not open: box locked by another process")));
}

}  // namespace
