#include "core/utils/result.h"

#include "support/test_support.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using utils::Failure;
using utils::Result;

// A service edge as the house writes it: the caught error becomes the failure's cause.
QCoro::Task<Result<int>> edge(bool fail, bool foreign) {
    try {
        if (fail) {
            if (foreign) throw 42;
            throw std::runtime_error("disk full");
        }
        co_return 7;
    } catch (...) {
        co_return utils::failureOf(QStringLiteral("Could not save the bill."));
    }
}

TEST(ResultTest, SuccessAndFailureKeepWhatTheyCarry) {
    const Result<QString> done(QStringLiteral("B-12"));
    EXPECT_TRUE(done.ok());
    EXPECT_EQ(done.value(), QStringLiteral("B-12"));
    EXPECT_TRUE(done.message().isEmpty());

    const Result<QString> failed(Failure{QStringLiteral("Try again."), QStringLiteral("timeout")});
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.message(), QStringLiteral("Try again."));
    EXPECT_EQ(failed.failure().cause, QStringLiteral("timeout"));
    EXPECT_EQ(failed.valueOr(QStringLiteral("none")), QStringLiteral("none"));

    Result<void> saved;
    EXPECT_TRUE(saved.ok());
    saved = Failure{QStringLiteral("Not saved."), QStringLiteral("locked")};
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(saved.message(), QStringLiteral("Not saved."));
}

TEST(ResultTest, EdgeTurnsAnyCaughtErrorIntoMessageAndCause) {
    struct Case {
        bool fail, foreign;
        QString cause;
    } cases[] = {{true, false, QStringLiteral("disk full")}, {true, true, QStringLiteral("unknown error")}};
    for (const auto &c : cases) {
        const Result<int> r = testing_support::runTask(edge(c.fail, c.foreign));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.failure(), (Failure{QStringLiteral("Could not save the bill."), c.cause}));
    }
    EXPECT_EQ(testing_support::runTask(edge(false, false)).value(), 7);
}

}  // namespace
