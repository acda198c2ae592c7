/*
 * Follows an owner or staff member from the verified code to the place the app opens at. The
 * landing weighs the server's staff answer, the user document, who used the device last and what
 * data it holds, then gives a route, the name step or a failure. A manual clock drives the waits,
 * so a test can look just before and just after a limit. The fakes in the flow world supply the
 * inputs and record the clears and restores that the landing causes.
 */
#include "sign_in_fakes.h"

#include "features/auth/code_entry_model.h"
#include "features/auth/owner_landing.h"

#include "core/utils/clock.h"
#include "core/utils/log.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;
using namespace code_entry;

TEST(CodeEntryModel, ResendAndPhoneLine) {
    EXPECT_EQ(resendText(30), "Resend in 30s");
    EXPECT_EQ(resendText(1), "Resend in 1s");
    // At zero the text changes from a countdown to the action itself, so there is no "Resend in
    // 0s".
    EXPECT_EQ(resendText(0), "Resend OTP");
    EXPECT_EQ(phoneLine("971", ""), "+971 ");
}

class OwnerLanding : public ::testing::Test {
protected:
    // Starts the landing without running it to its end. The shared optional stays empty until the
    // flow finishes, which lets a test move the clock and check in between.
    std::shared_ptr<std::optional<owner_landing::Landing>> after() {
        return started(owner_landing::afterVerified(w.container, w.services, "9876543210", w.isShown));
    }
    // The uid is set in two places, as the cloud's current user and as the notifier's verified
    // uid. The failure case further down clears both to get an account that is not verified.
    void verified(const QString &uid) {
        w.cloud->current = uid;
        w.notifier().setVerifiedUid(uid);
    }
    ScopedManualClock clock;
    FlowWorld w;
};

TEST_F(OwnerLanding, AReturningOwnerWithDataGoesStraightToTheDashboard) {
    verified("own1");
    w.cloud->documents["users/own1"] = {{"name", "Asha"}};
    // With settings and bills on the device and the same last owner, the local data can be used as
    // it is: no restore starts and no business switcher is offered.
    w.fake->settings = true;
    w.fake->bills = true;
    w.fake->lastOwner = "own1";
    auto r = after();
    ASSERT_TRUE(*r);
    EXPECT_EQ((*r)->kind, owner_landing::Landing::Kind::route);
    EXPECT_EQ((*r)->route, "/dashboard");
    EXPECT_FALSE((*r)->offerSwitcher);
    EXPECT_TRUE(w.fake->restores.empty());
    EXPECT_EQ(w.container.read(authProvider)->name, "Asha");
}

TEST_F(OwnerLanding, AReturningOwnerOnAnEmptyDeviceWaitsSixSecondsThenTheBusinessList) {
    verified("own1");
    w.cloud->documents["users/own1"] = {{"name", "Asha"}};
    // The device was last used by another owner, so its data is cleared once before this owner's
    // restore begins.
    w.fake->lastOwner = "own0";
    // The restore outlasts the six-second limit. The landing is still open at 5,999 ms and there
    // at 6,000 ms, while the restore goes on and ends after the further 2,000 ms, at 8,000 ms in
    // all.
    w.fake->restoreTakesMs = 8'000;
    w.fake->businesses = {BusinessEntry{"", "Main", true}, BusinessEntry{"b2", "Second"}};
    LogCapture log;
    auto r = after();
    clock->advance(5'999);
    EXPECT_FALSE(*r);
    clock->advance(1);
    ASSERT_TRUE(*r);
    EXPECT_EQ((*r)->route, "/dashboard");
    EXPECT_TRUE((*r)->offerSwitcher);  // no settings yet and two businesses
    EXPECT_EQ(w.fake->clears, 1);
    EXPECT_TRUE(log.contains("login restore continuing in background…"));
    ASSERT_EQ(w.fake->restores.size(), 1u);
    EXPECT_EQ(w.fake->restores[0].expectedUid.value_or(""), "own1");
    clock->advance(2'000);
    EXPECT_EQ(w.fake->restoresEnded, 1);
}

TEST_F(OwnerLanding, TheSwitcherIsOfferedOnlyWithoutSettingsAndWithSeveralBusinesses) {
    verified("own1");
    w.cloud->documents["users/own1"] = {{"name", "Asha"}};
    w.fake->lastOwner = "own1";
    w.fake->businesses = {BusinessEntry{"", "Main", true}};
    // This device has no settings either, so the single business is the reason that nothing is
    // offered.
    EXPECT_FALSE((*after())->offerSwitcher);  // one business
    w.fake->businesses.push_back(BusinessEntry{"b2", "Second"});
    w.fake->settings = true;
    EXPECT_FALSE((*after())->offerSwitcher);  // the device has settings: the list is not even asked
    w.fake->settings = false;
    EXPECT_TRUE((*after())->offerSwitcher);
}

TEST_F(OwnerLanding, StaffGrantedByTheServer) {
    verified("phone-uid");
    // Role and name are left out of the server's answer and fall back to manager and "Staff". The
    // session and the restore both use the restaurant's uid, own1, and not the uid of the phone
    // that signed in.
    w.fake->staffAccess = QVariantMap{{"isStaff", true}, {"restaurantUid", "own1"}, {"staffId", "s1"}};
    w.fake->restoreTakesMs = std::nullopt;
    // The landing is complete before the clock has moved at all, so a staff sign-in does not wait
    // for its restore as a returning owner's does.
    auto r = after();
    ASSERT_TRUE(*r);
    EXPECT_EQ((*r)->route, "/dashboard");  // a missing role is a manager
    const auto session = w.container.read(authProvider);
    EXPECT_EQ(session->role, "manager");
    EXPECT_EQ(session->name, "Staff");
    EXPECT_EQ(session->uid, "own1");
    EXPECT_EQ(w.fake->restores[0].overrideUid.value_or(""), "own1");

    w.fake->staffAccess = QVariantMap{{"isStaff", true}, {"restaurantUid", "own1"}, {"role", "cashier"}};
    r = after();
    EXPECT_EQ((*r)->route, "/cashier");
    clock->advance(25'000);
}

TEST_F(OwnerLanding, ANewOwnerGetsTheNameStepThenTheOnboarding) {
    verified("new-uid");
    auto r = after();
    EXPECT_EQ((*r)->kind, owner_landing::Landing::Kind::nameStep);
    // An answer that says the person is not staff leads to the same name step as above, where the
    // test had set no staff answer.
    w.fake->staffAccess = QVariantMap{{"isStaff", false}};
    r = after();
    EXPECT_EQ((*r)->kind, owner_landing::Landing::Kind::nameStep);
    auto done = runTask(owner_landing::completeNewOwner(w.container, "Ravi", "9876543210", w.isShown));
    EXPECT_EQ(done.route, "/onboarding");
    EXPECT_EQ(w.container.read(authProvider)->name, "Ravi");

    // Without a verified account the sign-in does not complete and says so.
    w.notifier().setVerifiedUid(std::nullopt);
    w.cloud->current.reset();
    done = runTask(owner_landing::completeNewOwner(w.container, "Ravi", "9876543210", w.isShown));
    EXPECT_EQ(done.kind, owner_landing::Landing::Kind::failed);
    EXPECT_FALSE(done.message.isEmpty());
}

TEST(OwnerLandingHook, TheSwitcherOpensOnlyThroughItsHook) {
    // Without an override the container has no hook to call. The call then returns false, which
    // tells the caller that nothing was opened.
    state::ProviderContainer unwired;
    EXPECT_FALSE(owner_landing::openBusinessSwitcher(unwired));
    int opened = 0;
    state::ProviderContainer wired(
        {owner_landing::businessSwitcherProvider.overrideWithValue(owner_landing::SwitcherHook([&] { ++opened; }))});
    EXPECT_TRUE(owner_landing::openBusinessSwitcher(wired));
    EXPECT_EQ(opened, 1);
}

}  // namespace
