#include "features/bank/fund_transfers.h"

#include "support/engine_world.h"
#include "support/test_support.h"

using namespace features::bank;

namespace {

const QString kShift = QStringLiteral("restaurants/u1/cash_sessions/s1");

class FundTransfersTest : public testing_support::EngineWorld {
protected:
    FundTransfersTest() : EngineWorld(DateTime::local(2026, 3, 10, 12).microsecondsSinceEpoch()) {
        till = device();
        use(till);
    }

    void openShift(bool counted = false) {
        CashSession s;
        s.sessionId = QStringLiteral("s1");
        s.status = QStringLiteral("open");
        s.cashierName = QStringLiteral("Asha");
        s.openedAt = DateTime::now();
        if (counted) s.countedAt = DateTime::now();
        put(kShift, s.toMap());
    }

    static FundTransfer transfer(const QString &sessionId = QStringLiteral("s1")) {
        FundTransfer t;
        t.id = QStringLiteral("t1");
        t.fromAccountId = QStringLiteral("bank");
        t.toAccountId = QStringLiteral("drawer");
        t.amount = 2000;
        t.type = QStringLiteral("ATM Withdrawal");
        t.at = DateTime::now();
        t.sessionId = sessionId;
        t.fromLabel = QStringLiteral("Main Bank · HDFC 1234");
        t.toLabel = QStringLiteral("Drawer");
        return t;
    }

    CashSession storedShift() { return CashSession::fromMap(*stored(kShift)); }

    testing_support::EngineDevice till;
};

TEST(AsciiReasonTest, FoldsTheLabelAndNamesTheOtherSide) {
    FundTransfer t;
    t.type = QStringLiteral("Bank Deposit");
    t.fromLabel = QStringLiteral("Cash  in hand");
    t.toLabel = QStringLiteral("Main Bank · HDFC 1234");
    struct Case {
        QString type;
        QString fromLabel;
        QString toLabel;
        bool intoDrawer;
        const char *reason;
    } cases[] = {
        {"Bank Deposit", "Drawer", "Main Bank · HDFC 1234", false, "Transfer out - Bank Deposit - Main Bank HDFC 1234"},
        // The tab goes with the other control characters before blanks fold.
        {"ATM Withdrawal", "  Main\tBank ", "Drawer", true, "Transfer in - ATM Withdrawal - MainBank"},
        {"", "Bank", "Drawer", true, "Transfer in - Transfer - Bank"},
        {"Owner Funding", "₹€", "Drawer", true, "Transfer in - Owner Funding"},
        {"Partner Draw", "Drawer", "", false, "Transfer out - Partner Draw"},
    };
    for (const auto &c : cases) {
        t.type = c.type;
        t.fromLabel = c.fromLabel;
        t.toLabel = c.toLabel;
        EXPECT_EQ(asciiReason(t, c.intoDrawer), QString::fromUtf8(c.reason)) << c.reason;
    }
}

TEST_F(FundTransfersTest, ADrawerSideLandsOnceInTheOpenShift) {
    struct Case {
        bool fromIsDrawer, toIsDrawer;
        std::size_t paidIn, paidOut;
        const char *reason;
    } cases[] = {
        {false, true, 1, 0, "Transfer in - ATM Withdrawal - Main Bank HDFC 1234"},
        {true, false, 0, 1, "Transfer out - ATM Withdrawal - Drawer"},
        {false, false, 0, 0, ""},
        {true, true, 0, 0, ""},
    };
    for (const auto &c : cases) {
        openShift();
        const TransferResult result = run(recordTransfer(transfer(), c.fromIsDrawer, c.toIsDrawer));
        settle();
        const bool oneSide = c.fromIsDrawer != c.toIsDrawer;
        EXPECT_EQ(result, (TransferResult{.saved = true, .mirrored = oneSide})) << c.reason;
        ASSERT_TRUE(stored("restaurants/u1/fund_transfers/t1"));
        EXPECT_EQ(FundTransfer::fromMap(*stored("restaurants/u1/fund_transfers/t1")), transfer());
        const CashSession s = storedShift();
        EXPECT_EQ(s.paidIn.size(), c.paidIn) << c.reason;
        EXPECT_EQ(s.paidOut.size(), c.paidOut) << c.reason;
        const auto &moved = c.paidIn ? s.paidIn : s.paidOut;
        if (!moved.empty()) {
            EXPECT_EQ(moved.front().reason, QString::fromUtf8(c.reason));
            EXPECT_EQ(moved.front().amount, 2000);
            EXPECT_EQ(moved.front().at, transfer().at);
        }
        removeDocument(kShift);
        removeDocument(QStringLiteral("restaurants/u1/fund_transfers/t1"));
    }
}

TEST_F(FundTransfersTest, NoShiftACountedShiftAndNoRestaurant) {
    EXPECT_EQ(run(recordTransfer(transfer(QString()), false, true)),
              (TransferResult{.saved = true, .noOpenShift = true}));

    openShift(/*counted=*/true);
    EXPECT_EQ(run(recordTransfer(transfer(), false, true)), (TransferResult{.saved = true, .mirrorFailed = true}));
    EXPECT_TRUE(log.contains(QStringLiteral("[Accounts] drawer mirror refused: shift s1 refused the movement")));
    settle();
    EXPECT_TRUE(storedShift().paidIn.empty()) << "a counted drawer takes nothing more";

    removeDocument(QStringLiteral("restaurants/u1/fund_transfers/t1"));
    signedIn = false;
    EXPECT_EQ(run(recordTransfer(transfer(), false, true)), TransferResult{});
    settle();
    EXPECT_FALSE(stored("restaurants/u1/fund_transfers/t1"));
}

TEST_F(FundTransfersTest, AShiftThatDoesNotAnswerIn8SecondsCountsAsMirrored) {
    testing_support::Gate never;
    ShiftMirror slow = [&never](QString, bool, CashMovement) -> QCoro::Task<utils::Result<>> {
        co_await never.wait();
        co_return utils::Failure{QStringLiteral("late"), QStringLiteral("too late")};
    };
    auto result = start(recordTransfer(transfer(), true, false, slow));
    advance(kMirrorWaitMs - 1);
    EXPECT_FALSE(*result);
    advance(1);
    ASSERT_TRUE(*result);
    EXPECT_EQ(**result, (TransferResult{.saved = true, .mirrored = true}));
    EXPECT_TRUE(log.contains(QStringLiteral("[Accounts] drawer mirror queued offline")));
    never.release();

    ShiftMirror failing = [](QString, bool, CashMovement) -> QCoro::Task<utils::Result<>> {
        throw std::runtime_error("socket closed");
        co_return utils::Result<>();
    };
    EXPECT_EQ(run(recordTransfer(transfer(), true, false, failing)),
              (TransferResult{.saved = true, .mirrorFailed = true}));
    EXPECT_TRUE(log.contains(QStringLiteral("[Accounts] drawer mirror failed: socket closed")));
}

}  // namespace
