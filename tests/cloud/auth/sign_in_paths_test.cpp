// Every way into the system, driven from a device against the embedded cloud.
#include "device_fixture.h"

#include "core/security/pin_hash.h"

#include <QJsonArray>

using namespace device_testing;

namespace {

TEST_F(EmbeddedCloud, OwnerByPhoneCode) {
    Device phone = device("phone");
    const auto user = signInByPhone(phone, "+919876543210", "111111");
    EXPECT_EQ(user.phoneNumber, "+919876543210");
    EXPECT_EQ(phone.link->caller().uid, user.uid);
    // The owner's own functions see the owner.
    const auto answer = testing_support::runTask(phone.functions->call("clearMyBills", {{"businessId", QVariant()}}));
    EXPECT_EQ(answer.value("removed").toInt(), 0);
}

TEST_F(EmbeddedCloud, StaffByPhoneCodeGetsClaimsAfterClaimingAccess) {
    // The staff record has the ten-digit mobile, while the sign-in proves the full number with
    // +91. Claiming access has to match the two.
    put("restaurants/own1/staff/staff-3",
        {{"id", "staff-3"}, {"name", "Kiran"}, {"mobile", "9000000001"}, {"role", "manager"}});
    Device tablet = device("tablet");
    signInByPhone(tablet, "+919000000001", "333333");
    const auto answer = testing_support::runTask(tablet.functions->call("claimStaffAccess"));
    ASSERT_EQ(answer.value("isStaff"), QVariant(true));
    EXPECT_EQ(answer.value("role").toString(), "manager");
    // The token from the sign-in was issued before access was claimed, so a refresh is forced to
    // pick up the new claims.
    const auto claims = testing_support::runTask(tablet.auth->getIdTokenClaims(true));
    EXPECT_EQ(claims.value("restaurantUid").toString(), "own1");
    EXPECT_EQ(claims.value("staffId").toString(), "staff-3");
    testing_support::drainEvents();
    EXPECT_EQ(tablet.link->caller().claims.value("restaurantUid").toString(), "own1");
}

TEST_F(EmbeddedCloud, DesktopByPairingCode) {
    Device phone = device("phone");
    const auto owner = signInByPhone(phone, "+919876543210", "111111");
    // Stored under the owner's uid, this supplies the restaurant name that pairing returns below.
    put("restaurants/" + owner.uid, {{"restaurantName", "Spice Hut"}, {"country", "AE"}});
    const auto generated =
        testing_support::runTask(phone.functions->call("generateWindowsPairingCode", {{"businessId", ""}}, 25'000));
    const QString code = generated.value("code").toString();

    Device desktop = device("desktop");
    // The desktop has no user yet, so it goes through post(), which hands back a status and body,
    // and not through call(), which is refused for a signed-out device.
    const auto paired =
        testing_support::runTask(desktop.functions->post("pairWindowsDevice", {{"code", code}}, 20'000));
    ASSERT_EQ(paired.status, 200);
    ASSERT_TRUE(paired.body);
    const auto user =
        testing_support::runTask(desktop.auth->signInWithCustomToken(paired.body->value("token").toString()));
    // The token signs the desktop in as the owner's own account, not as a new one.
    EXPECT_EQ(user.uid, owner.uid);
    EXPECT_EQ(paired.body->value("name").toString(), "Spice Hut");
    testing_support::drainEvents();
    EXPECT_EQ(desktop.link->caller().uid, owner.uid);

    // Pairing used the code up. The second try comes back as an ordinary answer with a message to
    // show, not as an exception.
    const auto again = testing_support::runTask(desktop.functions->post("pairWindowsDevice", {{"code", code}}, 20'000));
    EXPECT_NE(again.status, 200);
    EXPECT_FALSE(again.body->value("message").toString().isEmpty());
}

TEST_F(EmbeddedCloud, StaffByMobileAndPin) {
    // The record holds a hash of the PIN in the legacy form, which the login must still accept.
    put("restaurants/own1/staff/staff-9", {{"id", "staff-9"},
                                           {"name", "Ali"},
                                           {"mobile", "501234567"},
                                           {"pinHash", PinHash::hashLegacy("4321")},
                                           {"role", "waiter"}});
    Device tablet = device("tablet");
    const auto answer = testing_support::runTask(
        tablet.functions->post("staffLogin", {{"mobile", "501234567"}, {"pin", "4321"}, {"role", "waiter"}}, 15'000));
    ASSERT_EQ(answer.status, 200);
    const auto user =
        testing_support::runTask(tablet.auth->signInWithCustomToken(answer.body->value("token").toString()));
    // No forced refresh is needed here: the claims came with the custom token, so the first
    // identity token already has them.
    const auto claims = testing_support::runTask(tablet.auth->getIdTokenClaims());
    EXPECT_EQ(claims.value("restaurantUid").toString(), "own1");
    EXPECT_EQ(claims.value("role").toString(), "waiter");
    EXPECT_EQ(claims.value("staffId").toString(), "staff-9");
    testing_support::drainEvents();
    EXPECT_EQ(tablet.link->caller().uid, user.uid);

    // The mobile is right and only the PIN differs, so the answer is a 401 whose message names the
    // PIN.
    const auto wrong = testing_support::runTask(
        tablet.functions->post("staffLogin", {{"mobile", "501234567"}, {"pin", "0000"}}, 15'000));
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.body->value("message").toString(), "Wrong PIN for this mobile.");
}

TEST_F(EmbeddedCloud, CallsOfASignedOutDeviceAreRefusedAndTimeOutsAreReported) {
    Device nobody = device("nobody");
    try {
        // call() throws when the cloud refuses it, so reaching FAIL() means that a device without
        // a user got through.
        testing_support::runTask(nobody.functions->call("generateWindowsPairingCode", {{"businessId", ""}}));
        FAIL();
    } catch (const cloud::Error &e) {
        EXPECT_EQ(e.code(), cloud::ErrorCode::Unauthenticated);
    }
    // With the link down there is no status to return, so post() throws Unavailable, unlike the
    // refused PIN above, which came back as a 401.
    nobody.web->setOnline(false);
    try {
        testing_support::runTask(nobody.functions->post("staffLogin", {{"mobile", "1"}, {"pin", "1"}}, 15'000));
        FAIL();
    } catch (const cloud::Error &e) {
        EXPECT_EQ(e.code(), cloud::ErrorCode::Unavailable);
    }
}

}  // namespace
