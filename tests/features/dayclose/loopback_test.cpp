// Two tills of a zerbano-cloud server on loopback racing to open and to close one shift.
#include "cash_world.h"
#include "support/loopback_world.h"

using namespace cash_testing;

namespace {

// Reduces a result to whether it succeeded, so that the outcomes of the two tills can be compared
// as plain bools.
QCoro::Task<bool> succeeded(QCoro::Task<utils::Result<>> task) {
    const utils::Result<> result = co_await std::move(task);
    co_return bool(result);
}

class CashLoopbackTest : public testing_support::LoopbackWorld {
protected:
    std::optional<QVariantMap> stored(const QString &path) { return world.stored(path); }
};

// Both tills open counter 2 at once, then both close the shift that won. Each race must have
// exactly one winner.
TEST_F(CashLoopbackTest, OneShiftOneLockAndOneClose) {
    const auto [a, b] = race<bool>(
        [](int till) { return succeeded(cashSessions().openSession(shift(QString("s%1").arg(till), "2"), true)); });
    // Fatal on purpose: with no single winner, the ids picked below would mean nothing.
    ASSERT_NE(a, b);
    const QString winner = a ? "s0" : "s1";
    EXPECT_FALSE(stored(kSessions + (a ? "s1" : "s0")));
    EXPECT_EQ(stored(kLocks + "counter_2")->value("sessionId"), QVariant(winner));

    const CashSession open = shift(winner, "2");
    // The floats 100 and 200 make the two closings different.
    const auto [x, y] = race<bool>(
        [open](int till) { return succeeded(cashSessions().closeSession(closing(open, till == 0 ? 100 : 200))); });
    EXPECT_NE(x, y);
    EXPECT_EQ(stored(kSessions + winner)->value("status"), QVariant("closed"));
    EXPECT_EQ(stored(kLocks + "counter_2")->value("status"), QVariant("closed"));
}

}  // namespace
