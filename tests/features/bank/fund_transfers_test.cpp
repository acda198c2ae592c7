/*
 * Follows a fund transfer from its record to the open cash shift and on to the list of today's
 * transfers. Recording saves the transfer document and, when exactly one side is the drawer, hands
 * a cash movement to a mirror that adds it to the shift. The transfer counts as saved whatever the
 * mirror does, and the result's flags tell the outcomes apart. The tests swap in mirrors that hang
 * or throw, and move the clock by hand to reach the waiting limit and midnight.
 */
#include "features/bank/fund_transfers.h"

#include "core/state/provider_container.h"
#include "features/accounts/accounts_repository.h"
#include "features/bank/bank_providers.h"

#include "support/engine_world.h"
#include "support/test_support.h"

using namespace features::bank;

namespace {

const QString kShift = QStringLiteral("restaurants/u1/cash_sessions/s1");

// One signed-in till on the engine, with the world's clock at noon. Tests that need a shift create
// it themselves, so the absence of one can be tested too.
class FundTransfersTest : public testing_support::EngineWorld {
protected:
    FundTransfersTest() : EngineWorld(DateTime::local(2026, 3, 10, 12).microsecondsSinceEpoch()) {
        till = device();
        use(till);
    }

    // A counted shift keeps the status "open" and differs only in having countedAt, which is
    // enough for it to refuse further movements.
    void openShift(bool counted = false) {
        CashSession s;
        s.sessionId = QStringLiteral("s1");
        s.status = QStringLiteral("open");
        s.cashierName = QStringLiteral("Asha");
        s.openedAt = DateTime::now();
        if (counted) s.countedAt = DateTime::now();
        put(kShift, s.toMap());
    }

    // The id is fixed, so a test that records more than once has to remove the document in between
    // if it wants to prove a fresh write. The time is read from the clock at each call, so two
    // results are equal only while the clock stands still.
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

    // The shift document must exist, because the stored value is dereferenced without a check.
    CashSession storedShift() { return CashSession::fromMap(*stored(kShift)); }
    // Through the till's cloud: the transfer's document and, by default, its shift.
    QCoro::Task<TransferResult> record(FundTransfer t, bool fromIsDrawer, bool toIsDrawer, ShiftMirror mirror = {}) {
        // An empty mirror means the caller wants the real one, which writes to the shift through
        // this till's database.
        if (!mirror) mirror = shiftMirror(features::dayclose::CashSessionService(till.db));
        return recordTransfer(FundTransferRepository(till.db), std::move(mirror), std::move(t), fromIsDrawer,
                              toIsDrawer);
    }

    testing_support::EngineDevice till;
};

// Money going into the drawer names the From side, and money going out names the To side.
// Characters outside ASCII are dropped before blanks are folded, so "Main Bank · HDFC 1234" loses
// its dot and the two blanks around it become one. An empty type reads "Transfer". A label with
// nothing left, such as "₹€", disappears together with its dash.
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
    // The shift is touched only when exactly one side is the drawer. With neither side or both,
    // the transfer is still saved, but mirrored stays false and no movement is written.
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
        // Each case starts with a new shift, and the removals at the end of the loop keep the
        // movements and the document of one case from satisfying the next.
        openShift();
        const TransferResult result = run(record(transfer(), c.fromIsDrawer, c.toIsDrawer));
        settle();
        const bool oneSide = c.fromIsDrawer != c.toIsDrawer;
        EXPECT_EQ(result, (TransferResult{.saved = true, .mirrored = oneSide})) << c.reason;
        ASSERT_TRUE(stored("restaurants/u1/fund_transfers/t1"));
        // Comparing with a second transfer() also checks the time, which survives the round trip
        // through the document.
        EXPECT_EQ(FundTransfer::fromMap(*stored("restaurants/u1/fund_transfers/t1")), transfer());
        const CashSession s = storedShift();
        EXPECT_EQ(s.paidIn.size(), c.paidIn) << c.reason;
        EXPECT_EQ(s.paidOut.size(), c.paidOut) << c.reason;
        // In the cases without a movement this picks the empty paidOut list, and the check below
        // skips it.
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
    // An empty session id means no shift was open: the transfer is saved and flagged, and no
    // movement is attempted.
    EXPECT_EQ(run(record(transfer(QString()), false, true)), (TransferResult{.saved = true, .noOpenShift = true}));

    openShift(/*counted=*/true);
    // The refusal by a counted shift is reported as mirrorFailed and logged, but it does not undo
    // the saved transfer.
    EXPECT_EQ(run(record(transfer(), false, true)), (TransferResult{.saved = true, .mirrorFailed = true}));
    EXPECT_TRUE(log.contains(QStringLiteral("[Accounts] drawer mirror refused: shift s1 refused the movement")));
    settle();
    EXPECT_TRUE(storedShift().paidIn.empty()) << "a counted drawer takes nothing more";

    // The runs above stored this same id, so it has to go first; otherwise the last check could
    // not show that a signed-out till writes nothing. The result then has no flag set at all.
    removeDocument(QStringLiteral("restaurants/u1/fund_transfers/t1"));
    signedIn = false;
    EXPECT_EQ(run(record(transfer(), false, true)), TransferResult{});
    settle();
    EXPECT_FALSE(stored("restaurants/u1/fund_transfers/t1"));
}

TEST_F(FundTransfersTest, AShiftThatDoesNotAnswerIn8SecondsCountsAsMirrored) {
    // Holds the mirror back until it is released, like a shift whose cloud does not answer.
    testing_support::Gate never;
    ShiftMirror slow = [&never](QString, bool, CashMovement) -> QCoro::Task<utils::Result<>> {
        co_await never.wait();
        co_return utils::Failure{QStringLiteral("late"), QStringLiteral("too late")};
    };
    auto result = start(record(transfer(), true, false, slow));
    // One millisecond short of the limit the call is still waiting, and the next one ends it.
    // Running out of time counts as mirrored, not failed, because the write is treated as queued
    // and expected to go out later.
    advance(kMirrorWaitMs - 1);
    EXPECT_FALSE(*result);
    advance(1);
    ASSERT_TRUE(*result);
    EXPECT_EQ(**result, (TransferResult{.saved = true, .mirrored = true}));
    EXPECT_TRUE(log.contains(QStringLiteral("[Accounts] drawer mirror queued offline")));
    // Lets the waiting coroutine finish while the gate it refers to is still in scope. The result
    // was read before this, so the late failure plays no part in it.
    never.release();

    ShiftMirror failing = [](QString, bool, CashMovement) -> QCoro::Task<utils::Result<>> {
        throw std::runtime_error("socket closed");
        // Never reached, but a co_return is what makes this lambda a coroutine. The exception
        // therefore travels inside the task and surfaces when it is awaited, not at the call.
        co_return utils::Result<>();
    };
    EXPECT_EQ(run(record(transfer(), true, false, failing)), (TransferResult{.saved = true, .mirrorFailed = true}));
    EXPECT_TRUE(log.contains(QStringLiteral("[Accounts] drawer mirror failed: socket closed")));
}

}  // namespace

namespace {

FundTransfer transferAt(const QString &id, const DateTime &at) {
    FundTransfer t;
    t.id = id;
    t.fromAccountId = QStringLiteral("bank");
    t.toAccountId = QStringLiteral("drawer");
    t.amount = 500;
    t.at = at;
    return t;
}

// Keeps the order of the list, so the comparison below checks order as well as content.
std::vector<QString> idsOf(const std::vector<FundTransfer> &transfers) {
    std::vector<QString> ids;
    for (const FundTransfer &t : transfers) ids.push_back(t.id);
    return ids;
}

// Today is the calendar day of the clock: a transfer at 23:59 stays until midnight and leaves at
// 00:00 on its own, with nothing else changing.
TEST(TodaysTransfersTest, ATransferAt2359LeavesTheListAtMidnight) {
    // Thirty seconds before midnight: 29,999 ms later it is 23:59:59.999, still 10 March, and one
    // more millisecond is 00:00 on the 11th.
    ScopedManualClock clock(DateTime::local(2026, 3, 10, 23, 59, 30).microsecondsSinceEpoch());
    // The samples sit on both edges of the day. 00:00 on the 10th belongs to it, while 23:59:59 on
    // the 9th does not.
    const std::vector<FundTransfer> stored = {transferAt("late", DateTime::local(2026, 3, 10, 23, 59)),
                                              transferAt("morning", DateTime::local(2026, 3, 10, 0, 0)),
                                              transferAt("yesterday", DateTime::local(2026, 3, 9, 23, 59, 59))};
    // The source list is a constant, so a change in today's list can come only from the clock.
    state::ProviderContainer container({features::accounts::fundTransfersProvider.overrideWithValue(
        state::AsyncValue<std::vector<FundTransfer>>::data(stored))});
    int heard = 0;
    auto keep =
        container.listen(todaysTransfersProvider,
                         state::Listener<std::vector<FundTransfer>>([&](const auto *, const auto &) { ++heard; }));
    EXPECT_EQ(idsOf(container.read(todaysTransfersProvider)), (std::vector<QString>{"late", "morning"}));

    clock->advance(29'999);
    container.flush();
    EXPECT_EQ(container.read(todaysTransfersProvider).size(), 2u) << "still 10 March";
    clock->advance(1);
    // Lets events that came due at midnight run before the flush, since nothing else tells the
    // provider that the day has changed.
    testing_support::drainEvents();
    container.flush();
    EXPECT_TRUE(container.read(todaysTransfersProvider).empty()) << "11 March: yesterday's transfers are gone";
    // At least one notice is required; the exact number is left open.
    EXPECT_GE(heard, 1) << "the screen hears the change";
}

}  // namespace
