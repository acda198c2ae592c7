/*
 * Takes phone sign-in through the service itself: a code is requested, read back from the
 * recording sender and exchanged for tokens under its verification id. The sender keeps every
 * message in order, so a test's second code is at index 1. The manual clock jumps over expiry
 * times and rate windows. Requests are counted both per number and per address block, so the limit
 * tests vary one while holding the other.
 */
#include "auth_fixture.h"

#include "cloud/auth/auth_failure.h"

using namespace cloud::auth;
using auth_testing::AuthWorld;
using auth_testing::failureCode;

namespace {

const QString kPhone = QStringLiteral("+919876543210");

TEST_F(AuthWorld, CodeSignsInOnceAndTheSameNumberKeepsItsAccount) {
    const auto sent = sendCode(kPhone);
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(sender->sent[0].phone, kPhone);
    EXPECT_EQ(sender->sent[0].code.size(), 6);

    const auto first = service.signInWithPhoneCode(sent.verificationId, sender->sent[0].code);
    EXPECT_EQ(first.phoneNumber, kPhone);
    EXPECT_EQ(service.tokens().verifyIdToken(first.idToken).uid, first.uid);
    EXPECT_EQ(failureCode([&] { service.signInWithPhoneCode(sent.verificationId, sender->sent[0].code); }),
              codes::sessionExpired)
        << "a code works once";

    const auto again = sendCode(kPhone, QStringLiteral("10.0.0.2"));
    const auto second = service.signInWithPhoneCode(again.verificationId, sender->sent[1].code);
    EXPECT_EQ(second.uid, first.uid);
    EXPECT_NE(second.refreshToken, first.refreshToken);
}

TEST_F(AuthWorld, RefusalsCarryTheirCodes) {
    // In turn: no plus sign, a zero straight after it, spaces, too few digits, and characters that
    // are not digits. None of them may reach the sender.
    for (const QString bad : {"9876543210", "+0123456789", "+91 98765 43210", "+91987", "+91;rm -rf /"})
        EXPECT_EQ(failureCode([&] { sendCode(bad); }), codes::invalidPhoneNumber) << bad.toStdString();
    EXPECT_TRUE(sender->sent.empty());

    const auto sent = sendCode(kPhone);
    const QString right = sender->sent[0].code;
    // The real code is not known beforehand, so the wrong one is chosen to differ from it whatever
    // it turns out to be.
    const QString wrong = right == "000000" ? "111111" : "000000";
    EXPECT_EQ(failureCode([&] { service.signInWithPhoneCode(sent.verificationId, wrong); }),
              codes::invalidVerificationCode);
    EXPECT_EQ(failureCode([&] { service.signInWithPhoneCode(sent.verificationId, "12345"); }),
              codes::invalidVerificationCode);
    // Even the right code is useless under an unknown id, and the answer is the one given for an
    // expired verification.
    EXPECT_EQ(failureCode([&] { service.signInWithPhoneCode("unknown", right); }), codes::sessionExpired);
    EXPECT_NO_THROW(service.signInWithPhoneCode(sent.verificationId, right))
        << "two wrong codes leave the right one usable";
}

TEST_F(AuthWorld, CodesExpireAndTooManyWrongCodesEndTheVerification) {
    const auto sent = sendCode(kPhone);
    // Exactly five minutes, so a code is already dead at the limit itself and not just after it.
    clock->advance(5 * 60 * 1000);
    EXPECT_EQ(failureCode([&] { service.signInWithPhoneCode(sent.verificationId, sender->sent[0].code); }),
              codes::sessionExpired);

    const auto next = sendCode(kPhone);
    const QString right = sender->sent[1].code;
    const QString wrong = right == "000000" ? "111111" : "000000";
    // Each of the five wrong tries is still answered as a wrong code. The sixth try has the right
    // code but finds the verification ended.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(failureCode([&] { service.signInWithPhoneCode(next.verificationId, wrong); }),
                  codes::invalidVerificationCode);
    EXPECT_EQ(failureCode([&] { service.signInWithPhoneCode(next.verificationId, right); }), codes::sessionExpired);
}

TEST_F(AuthWorld, ExpiredVerificationsAreClearedByLaterRequests) {
    auto count = [&] {
        int n = 0;
        cloud::engine::ScanRequest scan;
        scan.collectionPath = "_system/auth/phoneVerifications";
        // The comma expression counts the document and returns true, which lets the scan go on to
        // the next one.
        engine.storage().scan(scan, [&](const QByteArray &, const cloud::RemoteDocument &) { return ++n, true; });
        return n;
    };
    sendCode(kPhone);
    sendCode(QStringLiteral("+919876500001"));
    EXPECT_EQ(count(), 2);
    // Both earlier verifications reach their five minutes here. The next request removes them and
    // adds its own, leaving one.
    clock->advance(5 * 60 * 1000);
    sendCode(QStringLiteral("+919876500002"));
    EXPECT_EQ(count(), 1);
}

TEST_F(AuthWorld, RequestsAreLimitedPerNumberAndPerAddress) {
    // Five requests use up the number's hour. The sixth is refused before anything is sent, so the
    // sender still holds five messages.
    for (int i = 0; i < 5; ++i) sendCode(kPhone, QStringLiteral("10.0.0.%1").arg(i));
    EXPECT_EQ(failureCode([&] { sendCode(kPhone, QStringLiteral("10.0.0.9")); }), codes::tooManyRequests);
    EXPECT_EQ(sender->sent.size(), 5u);
    clock->advance(60 * 60 * 1000);
    EXPECT_EQ(failureCode([&] { sendCode(kPhone, QStringLiteral("10.0.0.9")); }), QString()) << "the window has passed";

    for (int i = 0; i < 20; ++i) sendCode(QStringLiteral("+9198765000%1").arg(i, 2, 10, QLatin1Char('0')), "10.9.9.9");
    EXPECT_EQ(failureCode([&] { sendCode(QStringLiteral("+919999999999"), "10.9.9.9"); }), codes::tooManyRequests);
    EXPECT_EQ(failureCode([&] { sendCode(QStringLiteral("+919999999999"), "10.9.9.8"); }), codes::tooManyRequests)
        << "addresses count by their /24";
    EXPECT_EQ(failureCode([&] { sendCode(QStringLiteral("+919999999999"), "10.9.10.8"); }), QString());
}

TEST_F(AuthWorld, ResendRenewsTheSameVerificationWithANewCode) {
    const auto first = sendCode(kPhone);
    const auto resent = sendCode(kPhone, QStringLiteral("10.0.0.1"), first.resendToken);
    EXPECT_EQ(resent.verificationId, first.verificationId);
    ASSERT_EQ(sender->sent.size(), 2u);
    // Two six-digit codes can come out equal by chance, and then the old one would rightly work,
    // so the check is skipped in that case.
    if (sender->sent[0].code != sender->sent[1].code) {
        EXPECT_EQ(failureCode([&] { service.signInWithPhoneCode(first.verificationId, sender->sent[0].code); }),
                  codes::invalidVerificationCode);
    }
    EXPECT_NO_THROW(service.signInWithPhoneCode(first.verificationId, sender->sent[1].code));

    const auto other = sendCode(QStringLiteral("+919876500000"), QStringLiteral("10.0.0.1"), first.resendToken);
    EXPECT_NE(other.verificationId, first.verificationId) << "a token of another number starts afresh";
}

TEST_F(AuthWorld, TestNumbersUseTheirFixedCodeWithoutSms) {
    // Eight requests are more than the five an ordinary number may make, so getting through them
    // shows that the per-number limit does not hold test numbers back.
    for (int i = 0; i < 8; ++i) sendCode(QStringLiteral("+15550000001"), QStringLiteral("10.1.0.%1").arg(i));
    const auto sent = sendCode(QStringLiteral("+15550000001"), QStringLiteral("10.1.1.1"));
    EXPECT_TRUE(sender->sent.empty());
    EXPECT_EQ(service.signInWithPhoneCode(sent.verificationId, "123456").phoneNumber, "+15550000001");
}

TEST_F(AuthWorld, AFailedSmsLeavesNoVerification) {
    // The sender now throws, and the service has to turn that into its own internal error code.
    sender->fail = true;
    EXPECT_EQ(failureCode([&] { sendCode(kPhone); }), codes::internalError);
    sender->fail = false;
    // A failed send records nothing, so the last message is the one from this second attempt.
    const auto sent = sendCode(kPhone);
    EXPECT_NO_THROW(service.signInWithPhoneCode(sent.verificationId, sender->sent.back().code));
}

}  // namespace
