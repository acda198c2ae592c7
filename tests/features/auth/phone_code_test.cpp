/*
 * Checks phone sign-in from the request for a code to the verified user. Plain checks cover the
 * message table and the cooldown sum; the rest drive an AuthNotifier and read the outcome from
 * providers in the test's own container. In the first fixture a fake cloud records the requests,
 * and the test plays the cloud's part by calling the recorded handlers, draining events where
 * follow-up work has to land before the checks. Time there comes from a manual clock. The second
 * fixture runs the notifier against an in-process cloud account, to reach limits that the fake
 * does not have.
 */
#include "session_fakes.h"
#include "sign_in_world.h"

#include "features/auth/auth_client_account.h"
#include "features/auth/auth_notifier.h"
#include "features/auth/firestore_documents.h"
#include "features/auth/phone_code_messages.h"
#include "features/auth/phone_code_providers.h"

#include "core/utils/clock.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

// Both the table test and the in-process rate-limit test compare with this text, so it has to
// match the application's wording to the character, blank line included.
const QString kTooMany = QStringLiteral(
    "Too many OTP requests. Firebase has temporarily blocked this number.\n\nWait 15-60 minutes, or use a different "
    "phone number. For testing, ask admin to add your number as a test number in Firebase Console.");

// A code in the table gets a fixed text and the cloud's own message, here x, is dropped. A code
// outside it is shown as the code, a colon and the message.
TEST(PhoneCodeMessages, FailureTableAndCooldownArithmetic) {
    EXPECT_EQ(phone_code::verificationFailedMessage("too-many-requests", "x"), kTooMany);
    EXPECT_EQ(phone_code::verificationFailedMessage("invalid-phone-number", "x"),
              "Invalid phone number. Check the number and country code.");
    EXPECT_EQ(phone_code::verificationFailedMessage("network-request-failed", "x"),
              "No internet. Check your connection.");
    EXPECT_EQ(phone_code::verificationFailedMessage("app-not-authorized", "x"), "App not authorized. Contact support.");
    EXPECT_EQ(phone_code::verificationFailedMessage("quota-exceeded", "x"), "SMS quota exceeded. Try again tomorrow.");
    EXPECT_EQ(phone_code::verificationFailedMessage("captcha-check-failed", "robot?"), "captcha-check-failed: robot?");
    // The result is 60 less the whole seconds elapsed. 59'999 ms counts as 59 and leaves 1, so
    // zero is reached only at the full minute. A start 100'000 ms ahead counts as -100 seconds
    // elapsed, which gives 60 + 100 = 160 with no cap at 60.
    EXPECT_EQ(phone_code::cooldownRemaining(0, 10'000), 50);
    EXPECT_EQ(phone_code::cooldownRemaining(0, 59'999), 1);
    EXPECT_EQ(phone_code::cooldownRemaining(0, 60'000), 0);
    EXPECT_EQ(phone_code::cooldownRemaining(100'000, 0), 160);  // a stored time ahead of the clock
}

// The notifier over fakes, its phone-code providers in a container of the test.
class PhoneCode : public ::testing::Test {
protected:
    std::optional<QString> error() { return container.read(authErrorProvider); }

    // The start is in microseconds while advance() takes milliseconds, so advance(10'000) takes
    // ten seconds off the cooldown.
    ScopedManualClock clock{1'700'000'000'000'000};
    state::ProviderContainer container;
    std::shared_ptr<FakeCloud> cloud = std::make_shared<FakeCloud>();
    std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
    QString country = QStringLiteral("AE");
    // One fake serves as both account and document store. The callbacks reach country and
    // container through this, so the notifier is declared after them and its reference is released
    // first.
    std::shared_ptr<AuthNotifier> auth = std::make_shared<AuthNotifier>(
        SessionServices{cloud, cloud, device}, [this] { return country; }, [this] { return &container; });
};

TEST_F(PhoneCode, RequestCarriesTheDialCodeAndTheCooldownCountsFromCodeSent) {
    // The second argument is true for a resend. The country AE puts +971 in front of the number as
    // typed.
    runTask(auth->sendOtp("501234567", false));
    ASSERT_EQ(cloud->phoneRequests.size(), 1u);
    EXPECT_EQ(cloud->phoneRequests[0].number, "+971501234567");
    EXPECT_EQ(cloud->phoneRequests[0].timeoutMs, 120'000);
    EXPECT_FALSE(cloud->phoneRequests[0].resendToken);
    EXPECT_TRUE(container.read(otpSendingProvider));

    clock->advance(5'000);  // the answer comes late; the cooldown starts here
    cloud->phoneRequests[0].handlers.codeSent("v-1", 77);
    testing_support::drainEvents();
    EXPECT_EQ(container.read(verificationIdProvider).value_or(""), "v-1");
    EXPECT_EQ(container.read(resendTokenProvider).value_or(0), 77);
    EXPECT_FALSE(container.read(otpSendingProvider));

    // Ten seconds after codeSent leave 50. Counted from the request itself, 15 seconds would be
    // gone and the message would say 45.
    clock->advance(10'000);
    runTask(auth->sendOtp("501234567", false));
    EXPECT_EQ(cloud->phoneRequests.size(), 1u);
    EXPECT_EQ(error().value_or(""), "Please wait 50 seconds before requesting OTP again.");

    // A resend ignores the cooldown and carries the token.
    runTask(auth->sendOtp("501234567", true));
    ASSERT_EQ(cloud->phoneRequests.size(), 2u);
    EXPECT_EQ(cloud->phoneRequests[1].resendToken.value_or(0), 77);
    EXPECT_FALSE(error());
    cloud->phoneRequests[1].handlers.codeSent("v-1", std::nullopt);  // an absent token keeps the old
    testing_support::drainEvents();
    EXPECT_EQ(container.read(resendTokenProvider).value_or(0), 77);

    // The second codeSent restarted the minute, so 59 seconds later one is left. Counted from the
    // first codeSent, 69 seconds would have passed and this request would have gone out.
    clock->advance(59'000);
    runTask(auth->sendOtp("501234567", false));
    EXPECT_EQ(error().value_or(""), "Please wait 1 seconds before requesting OTP again.");
    clock->advance(1'000);
    runTask(auth->sendOtp("501234567", false));
    EXPECT_EQ(cloud->phoneRequests.size(), 3u);
}

// The cooldown starts with codeSent, so neither a failure nor silence delays the next try, and all
// three sends reach the cloud.
TEST_F(PhoneCode, AFailedOrUnansweredRequestHoldsNothingBack) {
    runTask(auth->sendOtp("501234567", false));
    cloud->phoneRequests[0].handlers.verificationFailed("quota-exceeded", "");
    EXPECT_EQ(error().value_or(""), "SMS quota exceeded. Try again tomorrow.");
    EXPECT_FALSE(container.read(otpSendingProvider));
    runTask(auth->sendOtp("501234567", false));  // never answered
    runTask(auth->sendOtp("501234567", false));
    EXPECT_EQ(cloud->phoneRequests.size(), 3u);
    // The puts below go through device->cooldown, which stays null until the notifier has asked
    // for otpCooldownBox().
    EXPECT_EQ(runTask(auth->otpCooldownRemaining("501234567")), 0);
    // A stored time ahead of the clock waits longer than a minute.
    runTask(device->cooldown->put(QStringLiteral("509"), box::Value(int64_t(clock->nowMicros() / 1000 + 100'000))));
    EXPECT_EQ(runTask(auth->otpCooldownRemaining("509")), 160);
    // Text is not a time, so the entry counts as no cooldown instead of blocking the number.
    runTask(device->cooldown->put(QStringLiteral("508"), box::Value(QStringLiteral("soon"))));
    EXPECT_EQ(runTask(auth->otpCooldownRemaining("508")), 0);
}

TEST_F(PhoneCode, CodeCheckAndItsMessages) {
    // Without a verification id there is nothing to check the code against, so the notifier
    // reports the error itself and no credential reaches the cloud.
    EXPECT_FALSE(runTask(auth->verifyOtp("123456")));
    EXPECT_EQ(error().value_or(""), "OTP expired. Resend OTP.");
    EXPECT_TRUE(cloud->credentials.empty());

    container.notifier(verificationIdProvider).setState(QString("v-1"));
    struct Case {
        QString code, message, expected;
    } cases[] = {{"invalid-verification-code", "bad", "Invalid OTP. Try again."},
                 {"session-expired", "gone", "OTP expired. Resend OTP."},
                 {"network-request-failed", "offline", "offline"},
                 {"internal-error", "", "Verification failed"}};
    // Two of the codes have fixed texts. For the others the cloud's message is shown, and an empty
    // message falls back to the general one.
    for (const Case &c : cases) {
        // Cleared in each round, so that a message left by the previous case cannot pass for this
        // one's.
        container.notifier(authErrorProvider).setState(std::nullopt);
        cloud->credentialAnswers.push_back(std::make_pair(c.code, c.message));
        EXPECT_FALSE(runTask(auth->verifyOtp("123456")));
        EXPECT_EQ(error().value_or(""), c.expected) << c.code.toStdString();
    }
    container.notifier(authErrorProvider).setState(std::nullopt);
    cloud->credentialAnswers.push_back(std::optional<QString>());  // no user: error untouched
    EXPECT_FALSE(runTask(auth->verifyOtp("123456")));
    EXPECT_FALSE(error());
    cloud->credentialAnswers.push_back(std::optional<QString>("owner-1"));
    EXPECT_TRUE(runTask(auth->verifyOtp("123456")));
    EXPECT_EQ(auth->verifiedUid().value_or(""), "owner-1");
    EXPECT_EQ(cloud->credentials.back().verificationId, "v-1");
    EXPECT_EQ(cloud->credentials.back().smsCode, "123456");
}

// An answer that carries a code only fills it in, while one with an empty code signs in with the
// credential at once. The same handler is called repeatedly to go through both.
TEST_F(PhoneCode, CompletedAnswersFillTheCodeOrSignInAtOnce) {
    runTask(auth->sendOtp("501234567", false));
    auto completed = cloud->phoneRequests[0].handlers.verificationCompleted;
    completed(cloud::PhoneCredential{"v-1", "654321"});
    EXPECT_EQ(container.read(autoOtpProvider).value_or(""), "654321");
    EXPECT_TRUE(cloud->credentials.empty());  // a read code signs nobody in by itself
    EXPECT_FALSE(auth->verifiedUid());

    // Each sign-in takes one queued answer, and the fake throws when none is left. This failure
    // has an empty message, which brings up the general text.
    cloud->credentialAnswers.push_back(std::make_pair(QString("invalid-credential"), QString()));
    completed(cloud::PhoneCredential{"v-1", ""});
    // Nothing here awaits the sign-in that the handler starts, so draining lets it finish before
    // the check.
    testing_support::drainEvents();
    EXPECT_EQ(error().value_or(""), "Verification failed");

    cloud->credentialAnswers.push_back(std::optional<QString>("owner-1"));
    completed(cloud::PhoneCredential{"v-1", ""});
    testing_support::drainEvents();
    EXPECT_EQ(auth->verifiedUid().value_or(""), "owner-1");
    EXPECT_TRUE(container.read(autoVerifiedProvider));

    // Once verified, a further completed answer changes nothing.
    container.notifier(autoOtpProvider).setState(std::nullopt);
    // autoOtpProvider was emptied just above, so 111111 would show up in it if the handler still
    // acted.
    completed(cloud::PhoneCredential{"v-1", "111111"});
    EXPECT_FALSE(container.read(autoOtpProvider));
}

// The name is read from the current user's document under users. A blank name and a value that is
// not text both count as none, so 42 does not become a name.
TEST_F(PhoneCode, ExistingNameIsTrimmedOrNone) {
    EXPECT_FALSE(runTask(auth->fetchExistingName()));  // nobody signed in
    cloud->current = "owner-1";
    EXPECT_FALSE(runTask(auth->fetchExistingName()));  // no document
    cloud->documents["users/owner-1"] = {{"name", "  Asha  "}};
    EXPECT_EQ(runTask(auth->fetchExistingName()).value_or(""), "Asha");
    cloud->documents["users/owner-1"] = {{"name", "   "}};
    EXPECT_FALSE(runTask(auth->fetchExistingName()));
    cloud->documents["users/owner-1"] = {{"name", 42}};
    EXPECT_FALSE(runTask(auth->fetchExistingName()));
}

// The same members against the embedded cloud's sign-in.
class PhoneCodeInProcess : public SignInWorld {
protected:
    std::optional<QString> error() { return container.read(authErrorProvider); }
    state::ProviderContainer container;
    std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
    // Only the device side is still a fake here; account and documents go through the tablet that
    // SignInWorld provides.
    std::shared_ptr<AuthNotifier> auth = std::make_shared<AuthNotifier>(
        SessionServices{std::make_shared<AuthClientAccount>(tablet.auth),
                        std::make_shared<FirestoreDocuments>(tablet.db), device},
        [] { return QStringLiteral("IN"); }, [this] { return &container; });
};

TEST_F(PhoneCodeInProcess, TooManyRequestsForOneNumber) {
    // These are resends because the cooldown would hold back a second plain request before it
    // reached the cloud. The loop stops at the first error, and the bound of 8 makes the test fail
    // instead of running on if no limit is hit.
    for (int i = 0; i < 8 && !error(); ++i) {
        runTask(auth->sendOtp("9812345678", true));
        testing_support::drainEvents();
    }
    EXPECT_EQ(error().value_or(""), kTooMany);
    EXPECT_FALSE(container.read(otpSendingProvider));
}

TEST_F(PhoneCodeInProcess, FiveWrongCodesSpendTheVerification) {
    runTask(auth->sendOtp("9812345678", false));
    testing_support::drainEvents();
    // Without an id verifyOtp would not ask the cloud at all, and the wrong codes below would not
    // be counted.
    ASSERT_TRUE(container.read(verificationIdProvider));
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(runTask(auth->verifyOtp("000000")));
        EXPECT_EQ(error().value_or(""), "Invalid OTP. Try again.");
    }
    // The sixth try is answered differently from the five before it: the verification is used up
    // and the user needs a new code.
    EXPECT_FALSE(runTask(auth->verifyOtp("000001")));
    EXPECT_EQ(error().value_or(""), "OTP expired. Resend OTP.");
}

TEST_F(PhoneCodeInProcess, ATestNumberSignsInWithItsFixedCode) {
    runTask(auth->sendOtp("9876543210", false));
    testing_support::drainEvents();
    EXPECT_TRUE(runTask(auth->verifyOtp("111111")));
    ASSERT_TRUE(auth->verifiedUid());
    EXPECT_EQ(tablet.auth->currentUser()->uid, *auth->verifiedUid());
    // A test number starts the cooldown too, even though its code is fixed.
    EXPECT_GT(runTask(auth->otpCooldownRemaining("9876543210")), 0);
}

}  // namespace
