/*
 * Tests signed tokens at two levels. The signer must open what it signed and refuse anything
 * altered, while the identity tokens built with a secret of the same kind add claims, an expiry
 * and a kind that is checked on opening. The expiry tests replace the clock with a manual one, so
 * time moves when a test advances it.
 */
#include "cloud/auth/auth_failure.h"
#include "cloud/auth/identity_tokens.h"
#include "cloud/auth/token_signer.h"
#include "cloud/value/error.h"
#include "core/utils/clock.h"

#include <gtest/gtest.h>

using namespace cloud::auth;

namespace {

QByteArray secret() {
    return QByteArray(40, 's');
}

TEST(TokenSigner, OpensItsOwnTokensAndRefusesTamperedOrForeignOnes) {
    TokenSigner signer(secret());
    const QString token = signer.sign({{"sub", "u1"}, {"n", 1}});
    auto payload = signer.open(token);
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->value("sub").toString(), "u1");

    EXPECT_FALSE(TokenSigner(QByteArray(40, 't')).open(token)) << "another secret";
    QString changed = token;
    // Two characters past the first one of the payload, well inside it. Swapping to B when it is
    // already A guarantees that the text really changes.
    const int mid = token.indexOf('.') + 3;
    changed[mid] = changed[mid] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(signer.open(changed)) << "a changed payload byte";
    EXPECT_FALSE(signer.open(token + "x"));
    // Header and payload stay intact and the signature is empty.
    EXPECT_FALSE(signer.open(token.section('.', 0, 1) + "."));
    EXPECT_FALSE(signer.open("not a token"));
    // A header naming no algorithm is refused even with a matching signature of nothing.
    const QString none =
        QString::fromLatin1(
            QByteArray(R"({"alg":"none"})").toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
        "." + token.section('.', 1, 1) + ".";
    EXPECT_FALSE(signer.open(none));
}

TEST(IdentityTokens, CarryClaimsAndExpire) {
    ScopedManualClock clock;
    // Lifetimes are in seconds while the clock advances in milliseconds: the ID token still holds
    // at 3599 s and is refused at exactly 3600 s.
    IdentityTokens tokens(secret(), TokenLifetimes{3600, 600});
    const QString id = tokens.mintIdToken("owner1", {{"restaurantUid", "r1"}, {"superadmin", true}});
    const cloud::Caller caller = tokens.verifyIdToken(id);
    EXPECT_EQ(caller.uid, "owner1");
    EXPECT_EQ(caller.claims.value("restaurantUid").toString(), "r1");
    EXPECT_EQ(caller.claims.value("superadmin"), QVariant(true));
    // A superadmin claim travels in the token but does not make the caller privileged, which is
    // what the server's own caller is.
    EXPECT_FALSE(caller.privileged);

    clock->advance(3599 * 1000);
    EXPECT_NO_THROW(tokens.verifyIdToken(id));
    clock->advance(1000);
    try {
        tokens.verifyIdToken(id);
        FAIL() << "an expired token was accepted";
    } catch (const cloud::Error &e) {
        EXPECT_EQ(e.code(), cloud::ErrorCode::Unauthenticated);
    }
}

TEST(IdentityTokens, KindsAreNotInterchangeable) {
    ScopedManualClock clock;
    // Both kinds come from one secret, so a valid signature alone cannot tell them apart. The two
    // openers also fail with different exception types.
    IdentityTokens tokens(secret());
    const QString custom = tokens.mintCustomToken("staff_1", {{"role", "waiter"}});
    const QString id = tokens.mintIdToken("staff_1", {});
    EXPECT_THROW(tokens.verifyIdToken(custom), cloud::Error);
    EXPECT_THROW(tokens.openCustomToken(id), AuthFailure);
    EXPECT_EQ(tokens.openCustomToken(custom).claims.value("role").toString(), "waiter");
    clock->advance(601 * 1000);
    EXPECT_THROW(tokens.openCustomToken(custom), AuthFailure);
}

}  // namespace
