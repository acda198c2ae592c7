/*
 * Checks which page the start of the app leads to, given the stored session, the first-run flags
 * and what the cloud holds. Each test stores a session through the real notifier, sets the fake
 * services, starts the routing without waiting for it and then moves the manual clock to the
 * moment of interest. The time limits can thus be tested to the millisecond without real waiting.
 * The order matters: session and fakes have to be ready before routing starts, since it runs at
 * once up to its first wait.
 */
#include "sign_in_fakes.h"

#include "features/auth/current_staff.h"
#include "features/auth/splash_routing.h"

#include "core/utils/clock.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

class SplashRouting : public ::testing::Test {
protected:
    // An empty staffId gives a session that names a role but no staff document. Business b1 and
    // owner own1 are fixed, so the fake's documents need keys such as own1/b1/staff-7.
    void session(const QString &role, const QString &staffId = {}) {
        runTask(w.notifier().loginAsStaff(std::nullopt, "b1", "own1", role, staffId, "Ravi", "501234567"));
    }
    // The outer optional is empty while routing is still running. The inner one is empty when
    // routing ended with no page to go to.
    std::shared_ptr<std::optional<std::optional<QString>>> route(QString signedOutHome = "/windows-login") {
        return started(splash::startRouting(w.container, w.services, w.isShown, signedOutHome));
    }

    // Declared before the world, so the manual clock is in place while the world is built and is
    // still there when it is destroyed.
    ScopedManualClock clock;
    FlowWorld w;
};

TEST(SplashHomes, RoleTableAndFirstRunPages) {
    EXPECT_EQ(splash::homeForRole("kitchen").value_or(""), "/kitchen/orders");
    EXPECT_EQ(splash::homeForRole("waiter").value_or(""), "/waiter/tables");
    EXPECT_EQ(splash::homeForRole("delivery").value_or(""), "/delivery");
    EXPECT_EQ(splash::homeForRole("cashier").value_or(""), "/cashier");
    EXPECT_EQ(splash::homeForRole("admin").value_or(""), "/dashboard");
    EXPECT_EQ(splash::homeForRole("manager").value_or(""), "/dashboard");
    // Role names are matched exactly, so a capital letter is enough to get no home.
    EXPECT_FALSE(splash::homeForRole("Admin"));
    // The permissions page comes first and appears even when the second argument is true. That
    // argument only skips onboarding: {true, false} gives /onboarding with false and /dashboard
    // with true.
    EXPECT_EQ(splash::firstRunAddress({false, true}, true), "/permissions-onboarding");
    EXPECT_EQ(splash::firstRunAddress({true, false}, false), "/onboarding");
    EXPECT_EQ(splash::firstRunAddress({true, true}, false), "/dashboard");
    EXPECT_EQ(splash::firstRunAddress({true, false}, true), "/dashboard");
}

TEST_F(SplashRouting, NobodySignedInGoesToTheFormsSignInAtOnce) {
    auto desktop = route();
    // The clock is not moved, so the result must be there without any timed wait.
    ASSERT_TRUE(*desktop);
    EXPECT_EQ(**desktop, "/windows-login");
    auto mobile = route("/login");
    EXPECT_EQ(mobile->value_or(""), "/login");
    EXPECT_TRUE(w.fake->restores.empty());
}

TEST_F(SplashRouting, KitchenWithoutStaffIdWaitsForTheRestoreAtMostFiveSeconds) {
    session("kitchen");
    w.fake->restoreTakesMs = std::nullopt;  // never ends
    auto r = route();
    // At 4,999 ms the route is still open and one more millisecond ends the wait. The restore
    // itself never ends, so it is the limit that lets the kitchen through.
    clock->advance(4'999);
    EXPECT_FALSE(*r);
    clock->advance(1);
    EXPECT_EQ(r->value_or(""), "/kitchen/orders");
    EXPECT_TRUE(w.fake->staffReads.isEmpty());
    ASSERT_EQ(w.fake->restores.size(), 1u);
    // A staff session passes the owner as overrideUid. The owner-style start further down uses
    // expectedUid instead and leaves this one empty.
    EXPECT_EQ(w.fake->restores[0].overrideUid.value_or(""), "own1");
}

TEST_F(SplashRouting, StaffHomesSetTheCurrentStaffFromTheirDocument) {
    // A staff document that cannot be found does not block the way to the waiter's page; there is
    // just no current waiter.
    session("waiter", "staff-missing");
    auto r = route();
    EXPECT_EQ(r->value_or(""), "/waiter/tables");
    EXPECT_FALSE(w.container.read(currentWaiterProvider));

    w.fake->staffDocs["own1/b1/staff-7"] = {{"id", "staff-7"}, {"name", "Asha"}, {"role", "delivery"}};
    session("delivery", "staff-7");
    r = route();
    EXPECT_EQ(r->value_or(""), "/delivery");
    ASSERT_TRUE(w.container.read(currentDeliveryStaffProvider));
    EXPECT_EQ(w.container.read(currentDeliveryStaffProvider)->name, "Asha");
    EXPECT_FALSE(w.container.read(currentWaiterProvider));
}

TEST_F(SplashRouting, OtherRolesGoThroughTheFirstRunPages) {
    session("other");
    // The flags are changed between the runs, and each run reads them anew. With both unset the
    // permissions page wins over onboarding.
    w.fake->flags = {false, false};
    EXPECT_EQ(route()->value_or(""), "/permissions-onboarding");
    w.fake->flags = {true, false};
    EXPECT_EQ(route()->value_or(""), "/onboarding");
    w.fake->flags = {true, true};
    EXPECT_EQ(route()->value_or(""), "/dashboard");
    // The fake's cloudData is false so far, meaning there is nothing to restore, so none of the
    // three runs asked for one.
    EXPECT_TRUE(w.fake->restores.empty());

    // With cloud data the restore runs first (for the expected owner) and is waited for.
    w.fake->cloudData = true;
    w.fake->restoreTakesMs = 3'000;
    auto r = route();
    EXPECT_FALSE(*r);
    clock->advance(3'000);
    EXPECT_EQ(r->value_or(""), "/dashboard");
    ASSERT_EQ(w.fake->restores.size(), 1u);
    EXPECT_EQ(w.fake->restores[0].expectedUid.value_or(""), "own1");
    EXPECT_FALSE(w.fake->restores[0].overrideUid);
}

TEST_F(SplashRouting, ALeftSplashNavigatesNowhere) {
    session("manager");
    w.fake->restoreTakesMs = 1'000;
    auto r = route();
    // The page goes away while routing is waiting. Routing still has to finish, so the outer
    // optional is filled, but with no address in it.
    w.shown = false;
    clock->advance(1'000);
    ASSERT_TRUE(*r);
    EXPECT_FALSE(**r);
}

TEST_F(SplashRouting, TheFirstSignInStateIsWaitedForAtMostTwoSeconds) {
    session("cashier");
    // The first sign-in state never arrives here. After two seconds routing continues with the
    // session stored on the device and reaches the cashier's page.
    struct SlowCloud : FakeSignInServices {
        QCoro::Task<void> firstAuthState() override { co_await never.wait(); }
    };
    auto slow = std::make_shared<SlowCloud>();
    auto r = started(splash::startRouting(w.container, slow, w.isShown, "/windows-login"));
    clock->advance(1'999);
    EXPECT_FALSE(*r);
    clock->advance(1);
    EXPECT_EQ(r->value_or(""), "/cashier");
}

}  // namespace
