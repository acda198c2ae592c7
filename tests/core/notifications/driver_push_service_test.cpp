/*
 * Checks that the push service turns a missing or throwing messaging backend into an empty token
 * and a quiet permission request. All tests share the one process-wide instance, so the backend
 * set by one of them is seen by the next.
 */
#include "core/notifications/driver_push_service.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

struct FakeMessaging final : PushMessaging {
    bool fail = false;
    int asked = 0;
    QCoro::Task<std::optional<QString>> token() override {
        if (fail) throw std::runtime_error("messaging unavailable");
        co_return QStringLiteral("token-123");
    }
    QCoro::Task<void> requestPermission() override {
        ++asked;
        if (fail) throw std::runtime_error("denied");
        co_return;
    }
};

TEST(DriverPushService, WithoutAPushServiceThereIsNoToken) {
    DriverPushService &push = DriverPushService::instance();
    EXPECT_EQ(&push, &DriverPushService::instance());
    EXPECT_EQ(runTask(push.token()), std::nullopt);
    EXPECT_NO_THROW(runTask(push.ensurePermission()));
    EXPECT_NO_THROW(runTask(firebaseMessagingBackgroundHandler({{"orderId", "o-1"}})));
}

TEST(DriverPushService, FailuresYieldNothingAndNeverThrow) {
    auto fake = std::make_shared<FakeMessaging>();
    DriverPushService &push = DriverPushService::instance();
    push.setMessaging(fake);
    EXPECT_EQ(runTask(push.token()), std::optional<QString>(QStringLiteral("token-123")));
    fake->fail = true;
    EXPECT_EQ(runTask(push.token()), std::nullopt);
    EXPECT_NO_THROW(runTask(push.ensurePermission()));
    // The request did reach the backend and threw there; the service swallowed it.
    EXPECT_EQ(fake->asked, 1);
    // The instance outlives this test, so the fake is taken out again to restore the state without
    // a backend that the other test expects.
    push.setMessaging(nullptr);
    EXPECT_EQ(runTask(push.token()), std::nullopt);
}

}  // namespace
