/*
 * Puts AuthClientAccount over the sign-in of a device in the embedded cloud and checks that it
 * follows each change: no user at first, the owner's uid after a phone sign-in, and no user again
 * after signing out.
 */
#include "features/auth/auth_client_account.h"

#include "cloud/auth/device_fixture.h"

namespace {

using testing_support::runTask;

class AccountOverSignIn : public device_testing::EmbeddedCloud {};

TEST_F(AccountOverSignIn, FollowsTheDevicesSignIn) {
    device_testing::Device till = device(QStringLiteral("till"));
    AuthClientAccount account(till.auth);
    EXPECT_EQ(runTask(account.firstAuthState()), std::nullopt);
    EXPECT_EQ(account.currentUserId(), std::nullopt);
    EXPECT_THROW(runTask(account.tokenClaims()), std::exception);  // signed out: no token

    const cloud::AuthUser owner = signInByPhone(till, QStringLiteral("+919876543210"), QStringLiteral("111111"));
    EXPECT_EQ(runTask(account.firstAuthState()), owner.uid);
    EXPECT_EQ(account.currentUserId(), owner.uid);
    EXPECT_FALSE(runTask(account.tokenClaims()).contains(QStringLiteral("restaurantUid")));

    runTask(account.signOut());
    EXPECT_EQ(account.currentUserId(), std::nullopt);
    // Asked again after the sign-out, firstAuthState gives the present state and does not repeat
    // the uid it gave before.
    EXPECT_EQ(runTask(account.firstAuthState()), std::nullopt);
}

}  // namespace
