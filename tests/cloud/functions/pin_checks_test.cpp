// PIN checks run on their own few threads, bounded in number waiting and in time per request.
#include "cloud/functions/pin_checks.h"
#include "cloud/value/error.h"
#include "core/security/pin_hash.h"
#include "support/test_support.h"

#include <QPasswordDigestor>

#include <gtest/gtest.h>

using cloud::functions::PinChecks;

namespace {

// The right hash of `pin` at the most iterations a stored hash may ask for: the slowest accepted check.
QString slowestHash(const QString &pin) {
    const QByteArray salt = QByteArray::fromHex("0102030405060708");
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt,
                                                              PinHash::kMaxIterations, 32);
    return QStringLiteral("p2$%1$0102030405060708$%2").arg(PinHash::kMaxIterations).arg(QString::fromLatin1(key.toHex()));
}

cloud::ErrorCode failureOf(QCoro::Task<std::vector<bool>> task) {
    try {
        testing_support::runTask(std::move(task));
    } catch (const cloud::Error &e) {
        return e.code();
    }
    ADD_FAILURE() << "the check did not fail";
    return cloud::ErrorCode::Internal;
}

TEST(PinChecks, AnswersEachHashOffTheEventLoop) {
    PinChecks checks(2, 8, 60'000);
    const QString slow = slowestHash("4821");
    const auto matches =
        testing_support::runTask(checks.verify("4821", {slow, PinHash::hashLegacy("4821"), PinHash::hashLegacy("1")}));
    EXPECT_EQ(matches, (std::vector<bool>{true, true, false}));
}

TEST(PinChecks, TooManyWaitingOrOverTheBudgetFailInsteadOfQueueingForever) {
    const QString slow = slowestHash("4821");
    {
        PinChecks checks(1, 1, 60'000);
        auto first = checks.verify("4821", {slow});
        EXPECT_EQ(failureOf(checks.verify("4821", {slow})), cloud::ErrorCode::Unavailable);
        EXPECT_EQ(testing_support::runTask(std::move(first)), std::vector<bool>{true});
        EXPECT_EQ(testing_support::runTask(checks.verify("4821", {slow})), std::vector<bool>{true}) << "room again";
    }
    {
        // The first slow hash uses up the budget of the request: the second is never started.
        PinChecks checks(1, 8, 1);
        EXPECT_EQ(failureOf(checks.verify("4821", {slow, slow})), cloud::ErrorCode::DeadlineExceeded);
    }
}

}  // namespace
