// The rider's online flag and its reports, with the device's services faked.
#include "features/rider/driver_online.h"

#include "support/test_support.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace features::rider;

namespace {

// In-memory services that log their calls in order. The fields are read at each call, so a test
// can change them halfway. The lambdas hold a pointer to this object, so it has to outlive the
// notifier and must not be copied or moved after services() is called.
struct Fakes {
    std::optional<bool> stored;
    std::optional<QString> token;
    std::optional<StaffMember> rider;
    std::optional<QString> uid = QStringLiteral("u1");
    QStringList calls;
    QList<QByteArray> posts;
    std::function<void()> refresh;
    bool cancelled = false;

    PresenceServices services() {
        PresenceServices s;
        s.storedOnline = [this] { return stored; };
        s.storeOnline = [this](bool online) -> QCoro::Task<> {
            calls << QStringLiteral("box %1").arg(online);
            co_return;
        };
        s.setStaffOnline = [this](QString id, bool online) -> QCoro::Task<> {
            calls << QStringLiteral("staff %1 %2").arg(id).arg(online);
            co_return;
        };
        s.restaurantUid = [this] { return uid; };
        s.rider = [this] { return rider; };
        s.ensurePermission = [this]() -> QCoro::Task<> {
            calls << QStringLiteral("permission");
            co_return;
        };
        s.pushToken = [this]() -> QCoro::Task<std::optional<QString>> { co_return token; };
        s.postPresence = [this](QByteArray body) -> QCoro::Task<> {
            calls << QStringLiteral("post");
            posts << body;
            co_return;
        };
        // Keeps the callback so that a test can fire a token refresh by hand. The returned
        // function is the unsubscribe; here it only raises a flag.
        s.onTokenRefresh = [this](std::function<void()> onRefresh) {
            refresh = std::move(onRefresh);
            return std::function<void()>([this] { cancelled = true; });
        };
        return s;
    }
};

StaffMember ravi() {
    StaffMember s;
    s.id = QStringLiteral("s7");
    // The quotes in the name make the body tests check escaping as well.
    s.name = QStringLiteral("Ravi \"R\"");
    return s;
}

}  // namespace

// The bodies are compared as bytes, so the order of the keys counts too. An unknown token leaves
// its key out altogether; it is not sent as null.
TEST(PresenceBodyTest, KeysInOrderTokenOnlyWhenKnown) {
    EXPECT_EQ(presenceBody(QStringLiteral("u1"), ravi(), QStringLiteral("t1"), true),
              QByteArray(R"({"restaurantId":"u1","staffId":"s7","name":"Ravi \"R\"","fcmToken":"t1","online":true})"));
    const QByteArray noToken = presenceBody(QStringLiteral("u1"), ravi(), std::nullopt, false);
    EXPECT_EQ(noToken, QByteArray(R"({"restaurantId":"u1","staffId":"s7","name":"Ravi \"R\"","online":false})"));
    EXPECT_TRUE(QJsonDocument::fromJson(noToken).isObject());
}

TEST(DriverOnlineTest, GoingOnlineReportsInOrderAndAsksPermissionOnlyThen) {
    Fakes f;
    f.rider = ravi();
    DriverOnlineNotifier notifier(f.services());
    EXPECT_FALSE(notifier.state());
    EXPECT_TRUE(f.posts.isEmpty()) << "stored offline: nothing at start";
    testing_support::runTask(notifier.setOnline(true));
    EXPECT_TRUE(notifier.state());
    // The flag is stored on the device before anything is reported, and the permission is asked
    // for before the post. Going offline takes the same path without the permission step.
    EXPECT_EQ(f.calls, (QStringList{"box 1", "staff s7 1", "permission", "post"}));
    f.calls.clear();
    testing_support::runTask(notifier.setOnline(false));
    EXPECT_EQ(f.calls, (QStringList{"box 0", "staff s7 0", "post"}));
    EXPECT_TRUE(f.posts.last().endsWith(R"("online":false})"));
}

TEST(DriverOnlineTest, StoredOnlinePostsOnceAndRefreshesOnlyWhileOnline) {
    Fakes f;
    f.rider = ravi();
    f.stored = true;
    f.token = QStringLiteral("t1");
    {
        // The inner scope destroys the notifier while the fakes still live, so the unsubscribe can
        // be checked afterwards.
        DriverOnlineNotifier notifier(f.services());
        // The constructor can only start the first post, not wait for it; draining the events lets
        // it finish.
        testing_support::drainEvents();
        EXPECT_TRUE(notifier.state());
        ASSERT_EQ(f.posts.size(), 1);
        EXPECT_TRUE(f.posts[0].contains(R"("fcmToken":"t1")"));
        // The refresh callback carries no token, so the notifier has to ask for it again; the
        // second post must show t2 and not a remembered t1.
        f.token = QStringLiteral("t2");
        f.refresh();
        testing_support::drainEvents();
        ASSERT_EQ(f.posts.size(), 2);
        EXPECT_TRUE(f.posts[1].contains(R"("fcmToken":"t2")"));
        testing_support::runTask(notifier.setOnline(false));
        const int before = f.posts.size();
        f.refresh();
        testing_support::drainEvents();
        EXPECT_EQ(f.posts.size(), before) << "a refresh while offline sends nothing";
    }
    EXPECT_TRUE(f.cancelled);
}

TEST(DriverOnlineTest, NoRiderOrNoRestaurantSkipsTheReportsButKeepsTheFlag) {
    Fakes f;
    DriverOnlineNotifier notifier(f.services());
    testing_support::runTask(notifier.setOnline(true));
    EXPECT_TRUE(notifier.state());
    // Without a rider there is nobody to report for, so the staff write, the permission and the
    // post are all skipped.
    EXPECT_EQ(f.calls, QStringList{"box 1"});
    f.rider = ravi();
    // With a rider but no restaurant the staff write still happens; only the permission and the
    // post fall away. The notifier is already online here, so this also shows that setting the
    // same value again repeats the writes.
    f.uid.reset();
    f.calls.clear();
    testing_support::runTask(notifier.setOnline(true));
    EXPECT_EQ(f.calls, (QStringList{"box 1", "staff s7 1"}));
}
