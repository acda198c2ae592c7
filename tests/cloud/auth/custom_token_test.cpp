/*
 * Drives the sign-in service directly, in memory and on a manual clock, through the life of custom
 * and refresh tokens. A custom token is minted for an account id and exchanged for an identity
 * token and a refresh token. The refresh token then yields new identity tokens, with the account's
 * claims as they stand at that moment, until sign-out or deletion of the account ends it.
 */
#include "auth_fixture.h"

#include "cloud/auth/auth_failure.h"

using namespace cloud::auth;
using auth_testing::AuthWorld;
using auth_testing::failureCode;

namespace {

TEST_F(AuthWorld, CustomTokenSignsInWithItsClaimsAndRefreshSeesLaterClaims) {
    const QString custom = service.mintCustomToken("staff_abc", {{"restaurantUid", "owner1"}, {"role", "waiter"}});
    const auto signedIn = service.signInWithCustomToken(custom);
    EXPECT_EQ(signedIn.uid, "staff_abc");
    auto caller = service.tokens().verifyIdToken(signedIn.idToken);
    EXPECT_EQ(caller.claims.value("restaurantUid").toString(), "owner1");
    EXPECT_EQ(caller.claims.value("role").toString(), "waiter");

    // A null value takes a claim away: after the refresh restaurantUid is absent, not merely
    // empty.
    service.setClaims("staff_abc", {{"role", "manager"}, {"restaurantUid", QVariant()}});
    const auto refreshed = service.refresh(signedIn.refreshToken);
    caller = service.tokens().verifyIdToken(refreshed.idToken);
    EXPECT_EQ(caller.claims.value("role").toString(), "manager");
    EXPECT_FALSE(caller.claims.contains("restaurantUid"));
    EXPECT_EQ(refreshed.refreshToken, signedIn.refreshToken);
}

TEST_F(AuthWorld, CustomTokensThatNameNoUsableAccountAreRefused) {
    EXPECT_EQ(failureCode([&] { service.signInWithCustomToken("forged.token.here"); }), codes::invalidCustomToken);
    // An id with a slash could not serve as a single segment of a document path.
    EXPECT_EQ(failureCode([&] { service.signInWithCustomToken(service.mintCustomToken("a/b", {})); }),
              codes::invalidCustomToken);
    const QString custom = service.mintCustomToken("late", {});
    // 601 seconds is one second over ten minutes, by which time the unused token has lapsed.
    clock->advance(601 * 1000);
    EXPECT_EQ(failureCode([&] { service.signInWithCustomToken(custom); }), codes::invalidCustomToken);
}

TEST_F(AuthWorld, SignOutAndAccountDeletionEndRefreshTokens) {
    const auto a = service.signInWithCustomToken(service.mintCustomToken("owner9", {}));
    const auto b = service.signInWithCustomToken(service.mintCustomToken("owner9", {}));
    service.signOut(a.refreshToken);
    EXPECT_EQ(failureCode([&] { service.refresh(a.refreshToken); }), codes::userTokenExpired);
    EXPECT_NO_THROW(service.refresh(b.refreshToken)) << "other devices stay signed in";
    service.deleteAccount("owner9");
    EXPECT_EQ(failureCode([&] { service.refresh(b.refreshToken); }), codes::userTokenExpired);
    EXPECT_EQ(failureCode([&] { service.refresh("rt.garbage"); }), codes::userTokenExpired);
}

TEST_F(AuthWorld, RefreshTokensAreKeptOnlyAsHashes) {
    const auto signedIn = service.signInWithCustomToken(service.mintCustomToken("owner2", {}));
    // Guards against a scan that visits no documents, in which case the checks inside would pass
    // without having looked at anything.
    bool found = false;
    cloud::engine::ScanRequest scan;
    scan.collectionPath = "_system/auth/refreshTokens";
    engine.storage().scan(scan, [&](const QByteArray &, const cloud::RemoteDocument &doc) {
        found = true;
        // mid(3) cuts off the leading "rt.", so the path is searched for the part that identifies
        // the token.
        EXPECT_FALSE(doc.path.contains(signedIn.refreshToken.mid(3)));
        for (const QVariant &v : doc.data) EXPECT_NE(v.toString(), signedIn.refreshToken);
        return true;
    });
    EXPECT_TRUE(found);
}

}  // namespace
