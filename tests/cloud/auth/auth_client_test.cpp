/*
 * Exercises the device side of phone sign-in against the embedded cloud: what is kept on disk,
 * what a restart restores, how verification answers arrive and when identity tokens are renewed. A
 * restart is played by building another device with the same name, which reads the same auth.json.
 * Listener calls and verification answers come through the event loop, so the tests drain it
 * before looking at results.
 */
#include "device_fixture.h"

#include "cloud/auth/auth_failure.h"

#include <QFile>

using namespace device_testing;

namespace {

TEST_F(EmbeddedCloud, PhoneSignInPersistsAcrossRestartsInAnOwnerOnlyFile) {
    Device till = device("till");
    std::vector<std::optional<cloud::AuthUser>> states;
    till.auth->addAuthStateListener([&](const std::optional<cloud::AuthUser> &u) { states.push_back(u); });
    testing_support::drainEvents();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_FALSE(states[0]) << "signed out at first";

    const auto user = signInByPhone(till, "+919876543210", "111111");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[1], user);
    EXPECT_EQ(till.link->caller().uid, user.uid) << "documents are reached as the signed-in user";

    const QString file = dir.filePath("till/auth.json");
    // On Unix, Qt also reports the current user's rights through the User flags. They are masked
    // out so that the comparison covers owner, group and others only.
    EXPECT_EQ(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    Device restarted = device("till");
    ASSERT_TRUE(restarted.auth->currentUser());
    EXPECT_EQ(restarted.auth->currentUser()->uid, user.uid);
    EXPECT_EQ(restarted.link->caller().uid, user.uid) << "the stored refresh token brought a fresh identity token";

    testing_support::runTask(restarted.auth->signOut());
    testing_support::drainEvents();
    EXPECT_FALSE(restarted.auth->currentUser());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(restarted.link->caller().uid.isEmpty());
    Device third = device("till");
    EXPECT_FALSE(third.auth->currentUser());
}

TEST_F(EmbeddedCloud, AStoredSignInThatTheCloudRefusesSignsOut) {
    Device till = device("till");
    const auto user = signInByPhone(till, "+919876543210", "111111");
    // The file still holds a refresh token, but the account behind it is gone. The refresh made by
    // the restarted device is refused, and that must clear both the user and the file.
    services.auth().deleteAccount(user.uid);
    Device restarted = device("till");
    testing_support::drainEvents();
    EXPECT_FALSE(restarted.auth->currentUser());
    EXPECT_FALSE(QFile::exists(dir.filePath("till/auth.json")));
}

TEST_F(EmbeddedCloud, AStoredSignInStaysWhileTheCloudCannotBeReached) {
    {
        Device till = device("till");
        signInByPhone(till, "+919876543210", "111111");
    }
    // Put together by hand because the link has to be offline before the client is created;
    // device() would create it online and refresh at once.
    Device offline;
    offline.web = std::make_shared<cloud::InProcessWebLink>(services.handler());
    offline.web->setOnline(false);
    offline.auth = cloud::AuthClient::create(offline.web, dir.filePath("till/auth.json"));
    testing_support::drainEvents();
    // The user comes from the file alone. A token needs the cloud, so asking for one fails, yet an
    // unreachable cloud must not count as a refusal and sign the user out.
    EXPECT_TRUE(offline.auth->currentUser());
    try {
        testing_support::runTask(offline.auth->getIdToken());
        FAIL();
    } catch (const cloud::auth::AuthFailure &f) {
        EXPECT_EQ(f.code(), cloud::auth::codes::networkRequestFailed);
    }
}

TEST_F(EmbeddedCloud, VerificationAnswersArriveThroughTheHandlers) {
    Device phone = device("phone");
    QStringList events;
    // The handlers go by position: code sent, timeout, failure, completed.
    cloud::PhoneVerificationHandlers handlers{
        [&](const QString &, std::optional<qint64> token) { events << (token ? "sent+token" : "sent"); },
        [&](const QString &) { events << "timeout"; },
        [&](const QString &code, const QString &) { events << "failed:" + code; },
        [&](const cloud::PhoneCredential &) { events << "completed"; }};
    // A malformed number is reported through the failure handler, not thrown.
    phone.auth->verifyPhoneNumber("98765", 120'000, std::nullopt, handlers);
    testing_support::drainEvents();
    EXPECT_EQ(events, QStringList{"failed:invalid-phone-number"});

    events.clear();
    phone.auth->verifyPhoneNumber("+919000000001", 120'000, std::nullopt, handlers);
    testing_support::drainEvents();
    EXPECT_EQ(events, QStringList{"sent+token"});
    // The timeout is exact: nothing happens at 119 999 ms, and one more millisecond reaches the
    // 120 000 asked for.
    clock->advance(119'999);
    EXPECT_EQ(events.size(), 1);
    clock->advance(1);
    EXPECT_EQ(events, (QStringList{"sent+token", "timeout"}));

    try {
        // An unknown verification id gives the same code as one that has run out.
        testing_support::runTask(phone.auth->signInWithPhoneCredential({"no-such-id", "333333"}));
        FAIL();
    } catch (const cloud::auth::AuthFailure &f) {
        EXPECT_EQ(f.code(), cloud::auth::codes::sessionExpired);
    }
}

TEST_F(EmbeddedCloud, ForcedRefreshCarriesClaimsSetMomentsAgo) {
    Device till = device("till");
    const auto user = signInByPhone(till, "+919876543210", "111111");
    EXPECT_TRUE(testing_support::runTask(till.auth->getIdTokenClaims()).isEmpty());
    services.auth().setClaims(user.uid, {{"superadmin", true}});
    EXPECT_TRUE(testing_support::runTask(till.auth->getIdTokenClaims()).isEmpty())
        << "the token in hand is still the old one";
    // Passing true fetches a new token even though the old one has not expired, and the link then
    // takes its claims from the new one.
    EXPECT_EQ(testing_support::runTask(till.auth->getIdTokenClaims(true)).value("superadmin"), QVariant(true));
    testing_support::drainEvents();
    EXPECT_EQ(till.link->caller().claims.value("superadmin"), QVariant(true));

    clock->advance(3600 * 1000);
    EXPECT_FALSE(testing_support::runTask(till.auth->getIdToken()).isEmpty())
        << "an expired token is renewed on demand";
}

}  // namespace
