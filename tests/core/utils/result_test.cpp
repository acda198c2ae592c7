/*
 * Follows an error from the place it is thrown to the Result a caller sees. Small coroutines throw
 * on request; the error is caught either by a handler calling utils::failureOf or by
 * utils::attempt, which also logs it, and becomes a Failure with a message and a cause.
 * UTILS_CO_TRY and UTILS_CO_CHECK then leave the calling coroutine at the first failure. The tests
 * drive each coroutine through testing_support::runTask and read the finished Result.
 */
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
            // An int is no std::exception and has no what() to read, so this path ends with the
            // cause "unknown error".
            if (foreign) throw 42;
            throw std::runtime_error("disk full");
        }
        co_return 7;
    } catch (...) {
        // failureOf is given only the message and takes the cause from the exception being
        // handled, so it has to be called inside the catch block.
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

    // A Result<void> starts as a success, and assigning a Failure turns the same object into a
    // failed one.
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
        // Stops the test here on a success, since the next line reads the failure.
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.failure(), (Failure{QStringLiteral("Could not save the bill."), c.cause}));
    }
    EXPECT_EQ(testing_support::runTask(edge(false, false)).value(), 7);
}

}  // namespace

namespace {

// The second text is the tag that appears in brackets at the head of the logged lines expected
// below.
inline const utils::LogCategory resultTestLog("zerbano.resulttest", QStringLiteral("resulttest"));

// Being a coroutine, it does not throw at the call: the exception is kept in the task and comes
// out where the task is awaited, inside attempt.
QCoro::Task<int> loadTable(bool fail) {
    if (fail) throw std::runtime_error("no such table");
    co_return 4;
}
QCoro::Task<void> saveTable(bool fail) {
    if (fail) throw std::runtime_error("read only");
    co_return;
}

// Loads, then saves, stopping at the first failure; `steps` counts how far it got.
QCoro::Task<Result<int>> loadAndSave(bool loadFails, bool saveFails, int &steps) {
    // On success this declares `table` for the rest of the coroutine; on failure it returns the
    // message at once, so `steps` stays 0 and saveTable is never started.
    UTILS_CO_TRY(const int table,
                 co_await utils::attempt(loadTable(loadFails), QStringLiteral("Could not open the table."),
                                         resultTestLog, QStringLiteral("load table")));
    ++steps;
    // There is no value to keep here, so the check only decides whether to go on. A failure leaves
    // `steps` at 1.
    UTILS_CO_CHECK(co_await utils::attempt(saveTable(saveFails), QStringLiteral("Could not save the table."),
                                           resultTestLog, QStringLiteral("save table")));
    ++steps;
    co_return table * 10;
}

}  // namespace

TEST(ResultTest, TryAndCheckStopAtTheFirstFailureAndLogItsCauseOnce) {
    struct Case {
        bool loadFails, saveFails;
        int steps;
        QString message, logged;
    } cases[] = {
        {false, false, 2, {}, {}},
        {true, false, 0, QStringLiteral("Could not open the table."),
         QStringLiteral("[resulttest] load table failed: no such table")},
        {false, true, 1, QStringLiteral("Could not save the table."),
         QStringLiteral("[resulttest] save table failed: read only")},
    };
    for (const auto &c : cases) {
        // Made anew for each case, so the lines of one case cannot count in the next.
        LogCapture log;
        // The coroutine holds this by reference, so it must outlive the run; runTask has the
        // result before the variable goes.
        int steps = 0;
        const Result<int> r = testing_support::runTask(loadAndSave(c.loadFails, c.saveFails, steps));
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(r.message(), c.message);
        if (r.ok()) {
            // loadTable gives 4 and loadAndSave returns ten times that.
            EXPECT_EQ(r.value(), 40);
            EXPECT_TRUE(log.lines().isEmpty());
        } else {
            // Comparing the whole list also proves that the failure was logged once and not again
            // on its way up.
            EXPECT_EQ(log.lines(), QStringList{c.logged});
        }
    }
}
