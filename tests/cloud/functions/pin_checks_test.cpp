// PIN checks run on their own few threads, bounded in number waiting and in time per request.
#include "cloud/functions/pin_checks.h"
#include "cloud/value/error.h"
#include "core/security/pin_hash.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QPasswordDigestor>

#include <algorithm>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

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

#ifdef Q_OS_LINUX
// A field of each thread's stat line (niceness 19, scheduling class 41), as the kernel shows it.
std::vector<int> threadStat(int field) {
    std::vector<int> out;
    for (const QString &tid : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/self/task/" + tid + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // After the name in brackets: state is field 3, niceness field 19.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > field - 3) out.push_back(fields[field - 3].toInt());
    }
    return out;
}

TEST(PinChecks, TheHashingThreadGivesWayToEveryOtherThread) {
    PinChecks checks(1, 8, 60'000);
    const QString slow = slowestHash("4821");
    auto running = checks.verify("ra", "0000", {slow, slow, slow});
    EXPECT_TRUE(testing_support::waitUntil([] {
        const auto niceness = threadStat(19);
        return std::count(niceness.begin(), niceness.end(), 19) == 1;
    })) << "the one hashing thread runs at the lowest priority, and no other";
    const auto classes = threadStat(41);
    EXPECT_EQ(std::count(classes.begin(), classes.end(), SCHED_IDLE), 1) << "and only on CPU time nothing else wants";
    EXPECT_EQ(testing_support::runTask(std::move(running)), (std::vector<bool>{false, false, false}));
}
#endif

TEST(PinChecks, TooManyWaitingOrOverTheBudgetFailInsteadOfQueueingForever) {
    const QString slow = slowestHash("4821");
    {
        PinChecks checks(1, 1, 60'000);
        auto first = checks.verify("4821", {slow});
        EXPECT_EQ(failureOf(checks.verify("4821", {slow})), cloud::ErrorCode::Unavailable);
        EXPECT_EQ(testing_support::runTask(std::move(first)), std::vector<bool>{true});
        EXPECT_EQ(testing_support::runTask(checks.verify("4821", {slow})), std::vector<bool>{true}) << "room again";
        // Answered, a caller finds its place free at once, every time, not once its worker gets round to it.
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(testing_support::runTask(checks.verify("4821", {PinHash::hashLegacy("4821")})),
                      std::vector<bool>{true})
                << "check " << i;
    }
    {
        // The first slow hash uses up the budget of the request: the second is never started.
        PinChecks checks(1, 8, 1);
        EXPECT_EQ(failureOf(checks.verify("4821", {slow, slow})), cloud::ErrorCode::DeadlineExceeded);
    }
}

TEST(PinChecks, ARequestOverItsBudgetGivesUpInsideTheHash) {
    // One hash only: a budget checked between hashes would never stop it.
    PinChecks checks(1, 8, 1);
    EXPECT_EQ(failureOf(checks.verify("ra", "4821", {slowestHash("4821")})), cloud::ErrorCode::DeadlineExceeded);
}

TEST(PinChecks, OneRestaurantsChecksTakeOneWorkerAndTheirOwnPlacesInTheQueue) {
    PinChecks checks(2, 64, 60'000);
    const QString slow = slowestHash("4821");
    std::vector<QCoro::Task<std::vector<bool>>> planted;
    for (int i = 0; i < PinChecks::kMaxWaitingPerRestaurant; ++i) planted.push_back(checks.verify("ra", "0000", {slow, slow}));
    EXPECT_EQ(failureOf(checks.verify("ra", "0000", {slow})), cloud::ErrorCode::Unavailable) << "ra's places are full";
    // Another restaurant is checked on the second worker at once, while ra's first is still hashing.
    EXPECT_EQ(testing_support::runTask(checks.verify("rb", "1234", {PinHash::hashLegacy("1234")})),
              std::vector<bool>{true});
    for (const auto &t : planted) EXPECT_FALSE(t.isReady());
}

TEST(PinChecks, StoppingAbandonsTheChecksThatRun) {
    const QString slow = slowestHash("4821");
    auto checks = std::make_unique<PinChecks>(1, 8, 600'000);
    auto running = checks->verify("ra", "0000", QStringList(40, slow));  // some half a minute of hashing
    auto waiting = checks->verify("rb", "0000", {slow});
    checks.reset();  // returns once the running check notices
    EXPECT_EQ(failureOf(std::move(running)), cloud::ErrorCode::Unavailable);
    EXPECT_EQ(failureOf(std::move(waiting)), cloud::ErrorCode::Unavailable);
}

}  // namespace
