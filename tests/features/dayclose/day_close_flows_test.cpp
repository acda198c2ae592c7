// The guard chains of the shift close, the count lock and the end of day, run without widgets
// against one in-process engine with two tills.
#include "day_close_world.h"

#include "features/dayclose/day_close_flows.h"
#include "features/dayclose/day_close_model.h"
#include "features/dayclose/end_of_day_model.h"
#include "features/dayclose/shift_close_model.h"

#include <deque>

using namespace cash_testing;
using namespace features::dayclose;

namespace {

// The screen as the flows see it: answers given in order, everything shown recorded.
class RecordingUi : public QObject, public DayCloseUi {
public:
    // The flows take a QObject as the owner of their work, which is why this recorder derives from
    // QObject besides the interface.
    QObject *owner() override { return this; }
    void setBusy(bool busy) override { busyChanges.push_back(busy); }
    void message(const QString &text) override { messages << text; }
    // Takes the next answer from the front of the queue, and answers no once it is empty. A test
    // that queues nothing therefore checks the Cancel path, and one that expects a yes must queue
    // one for each question the flow reaches.
    QCoro::Task<bool> ask(Question question) override {
        asked << question.title;
        askedTexts << question.text;
        const bool answer = answers.empty() ? false : answers.front();
        if (!answers.empty()) answers.pop_front();
        co_return answer;
    }
    QCoro::Task<> tell(QString title, QString text) override {
        told << title;
        toldTexts << text;
        co_return;
    }
    // Answers from a fixed flag, not from the queue, so the answers in `answers` stay reserved for
    // the plain questions that follow this dialog.
    QCoro::Task<bool> askUnbilled(std::vector<WaiterOrder> orders) override {
        unbilledShown.push_back(orders);
        co_return closeAllUnbilled;
    }
    void clearCaches() override { ++cachesCleared; }
    void setRevealed(bool value) override { revealed = value; }
    void countCleared() override { ++countsCleared; }
    // The bool kept as the second half of the pair tells whether the report replaces the current
    // screen (shift close) or opens above it (end of day).
    void openReport(ZReportInputs inputs, bool replace) override { reports.push_back({std::move(inputs), replace}); }
    // Phone and text are joined with a bar so that a test can check the number by prefix without
    // spelling out the whole report text.
    void openWhatsApp(QString phone, QString text) override { chats << phone + "|" + text; }

    std::deque<bool> answers;
    bool closeAllUnbilled = false;
    std::vector<bool> busyChanges;
    QStringList messages, asked, askedTexts, told, toldTexts, chats;
    std::vector<std::vector<WaiterOrder>> unbilledShown;
    int cachesCleared = 0;
    int countsCleared = 0;
    bool revealed = false;
    std::vector<std::pair<ZReportInputs, bool>> reports;
};

class FlowsTest : public DayCloseWorld {
protected:
    // Computes the sales again at each call, so bills rung or voided between two closes count. The
    // session goes in just as the caller holds it, which lets a test pass a copy older than the
    // stored shift.
    void closeShiftNow(const CashSession &s, CloseForm form, bool blind = false) {
        run(closeShift(container.get(), &ui, s, computeSessionSales(s.sessionId), std::move(form), blind));
    }
    RecordingUi ui;
};

TEST_F(FlowsTest, TheShiftCloseGuardsInTheirOrder) {
    signIn("admin");
    CashSession open = shift("s1");
    open.openedAt = DateTime::now().addSeconds(-10 * 3600);
    ASSERT_TRUE(run(cashSessions().openSession(open, false)));
    ring("b1", "s1", "Pending", 90);

    // The form is empty and a bill is still pending, yet the message is about the pay-later bill.
    // That shows this guard runs before the one for a missing count.
    closeShiftNow(open, {});
    ASSERT_EQ(synced.size(), 1u);
    // Compares exact times, which works only while the clock stands still between the close and
    // this line.
    EXPECT_EQ(synced[0], DateTime::now().addSeconds(-49 * 3600)) << "opened 10 hours ago: 49 hours back";
    EXPECT_EQ(ui.messages.last(), payLaterOpenText(1));
    // The flag must also come down when the close is refused, or the screen would stay busy.
    EXPECT_EQ(ui.busyChanges, (std::vector<bool>{true, false}));

    voidBill("b1");
    // With the pending bill voided the flow gets one guard further. No answer is queued, so the
    // question about a shift without bills is answered no.
    closeShiftNow(open, {});
    EXPECT_EQ(ui.asked.last(), kNoBillsTitle) << "no live bill on this device";
    EXPECT_EQ(storedShift("s1").status, "open") << "Cancel keeps the shift open";

    // One live bill takes the no-bills question out of the way, and the missing count is the next
    // thing to stop the close.
    ring("b2", "s1", "Cash", 200);
    closeShiftNow(open, {});
    EXPECT_EQ(ui.messages.last(), kEnterCountText);
    closeShiftNow(open, {-1.0, std::nullopt, QString()});
    EXPECT_EQ(ui.messages.last(), kEnterCountText) << "a negative count";

    // Expected cash is the float of 500 plus the cash bill of 200, so 700, and a count of 690 is
    // 10 short. The closing float of 900 exceeds the count and is cut to 690. The spaces around
    // the note are trimmed.
    closeShiftNow(open, {690.0, 900.0, " drawer sticks "});
    const CashSession closed = storedShift("s1");
    EXPECT_EQ(closed.status, "closed");
    EXPECT_DOUBLE_EQ(closed.expectedCash, 700);
    EXPECT_DOUBLE_EQ(closed.variance, -10);
    EXPECT_DOUBLE_EQ(closed.closingFloat, 690) << "held at the count";
    EXPECT_EQ(closed.closedBy, "Anita");
    EXPECT_EQ(closed.note, "drawer sticks");
    ASSERT_EQ(ui.reports.size(), 1u);
    EXPECT_TRUE(ui.reports[0].second) << "the Z report takes the screen's place";
    EXPECT_EQ(ui.reports[0].first.session.sessionId, "s1");
    // Only b2 counts; the voided b1 is left out.
    EXPECT_EQ(ui.reports[0].first.session.billCount, 1);
    EXPECT_FALSE(ui.reports[0].first.isDayReport);
    EXPECT_TRUE(ui.chats.isEmpty()) << "the settings ask for no WhatsApp";

    // `open` still describes an open shift, so the refusal has to come from the stored state and
    // not from the copy handed in.
    closeShiftNow(open, {690.0, std::nullopt, QString()});
    EXPECT_EQ(ui.messages.last(), kCloseRefusedText) << "closed already";
}

TEST_F(FlowsTest, ABlindCountLocksAndALaterBillAsksForARecount) {
    signIn("cashier");
    CashSession open = shift("s1");
    // The role of the cashier who opened the shift is set because blind counting depends on it as
    // well as on who is looking.
    open.cashierRole = "cashier";
    ASSERT_TRUE(run(cashSessions().openSession(open, false)));
    ring("b1", "s1", "Cash", 100);

    // The first attempt is refused at the question, to prove that nothing is stored before the
    // confirmation.
    ui.answers = {false};
    run(lockCount(container.get(), &ui, open, 600, "₹600"));
    EXPECT_EQ(ui.asked.last(), "Lock the count?");
    EXPECT_EQ(ui.askedTexts.last(), "Reconcile with ₹600? The count locks and can't be changed after this.");
    EXPECT_FALSE(storedShift("s1").countedAt) << "Cancel stores nothing";

    ui.answers = {true};
    run(lockCount(container.get(), &ui, open, 600, "₹600"));
    EXPECT_TRUE(ui.revealed);
    // Read back from the store because the close below needs a session that carries the time and
    // amount of the count; `open` has neither.
    CashSession counted = storedShift("s1");
    ASSERT_TRUE(counted.countedAt);
    EXPECT_DOUBLE_EQ(counted.countedCash, 600);

    // Moves the clock a minute on so that b2 is rung clearly later than the count. At the same
    // instant it could not stand for a bill rung afterwards.
    advance(60'000);
    ring("b2", "s1", "Cash", 50);
    ui.answers = {true};
    // The form is empty because a blind close takes its count from the session. Here the close
    // doesn't get that far, as the later bill leads to the recount question first.
    closeShiftNow(counted, {}, true);
    EXPECT_EQ(ui.asked.last(), kRecountTitle);
    // Only b2 is named. The 100 of b1 was rung before the count and is already part of it.
    EXPECT_TRUE(ui.askedTexts.last().startsWith("1 bill(s) worth ₹50 were rung AFTER you counted"));
    EXPECT_FALSE(storedShift("s1").countedAt) << "the count was cleared";
    EXPECT_EQ(storedShift("s1").status, "open");
    // A yes to the recount has to undo both sides: the stored count and what the screen shows.
    // Otherwise the cashier would see the figures before counting again.
    EXPECT_EQ(ui.countsCleared, 1);
    EXPECT_FALSE(ui.revealed);

    // The yes is needed here, since a no would end the flow at the question and the failing write
    // would never be tried.
    ui.answers = {true};
    CashSession gone = open;
    gone.sessionId = "missing";
    run(lockCount(container.get(), &ui, gone, 600, "₹600"));
    EXPECT_EQ(ui.messages.last(), kLockFailedText);
}

TEST_F(FlowsTest, TheXReportPrintsFreshFiguresOrSaysThePrinterFailed) {
    signIn("admin");
    ASSERT_TRUE(run(cashSessions().openSession(shift("s1"), false)));
    ring("b1", "s1", "Cash", 100);
    // Nothing is queued and no question is expected, because the X report only prints and leaves
    // the shift open.
    run(printXReport(container.get(), &ui, shift("s1")));
    EXPECT_EQ(ui.messages.last(), kPrintFailedText) << "no printer connected";
    // The shift close turns the flag on and off even when refused, so an empty list here tells the
    // two flows apart.
    EXPECT_TRUE(ui.busyChanges.empty()) << "the X report sets no busy flag";
}

// Runs End of Day again and again, removing one obstacle each time, so the sequence of messages
// also fixes the order of the guards: unpaid bills, kitchen list still loading, unbilled orders,
// several calendar days, a counter still open. Each step depends on the state left by the one
// before.
TEST_F(FlowsTest, EndOfDayOverTwoCountersOnTwoTills) {
    changeSettings([](RestaurantSettings &s) {
        s.billingCounters = 2;
        s.waDayCloseReport = true;
        s.waTillAutoOpen = true;
        s.ownerWhatsapp = "98450 12345";
    });
    // Counter 1 on this till, closed; counter 2 on the other till, still open.
    CashSession one = shift("c1", "1");
    // At 25 hours back the opening falls on an earlier calendar day whatever the time is now,
    // which the multi-day question below needs.
    one.openedAt = DateTime::now().addSeconds(-25 * 3600);
    ASSERT_TRUE(run(cashSessions().openSession(one, true)));
    ring("b1", "c1", "Cash", 300);
    // Shift c2 is opened from the other till and then left open, while c1 is closed on the first
    // one.
    use(second);
    const CashSession two = shift("c2", "2");
    ASSERT_TRUE(run(cashSessions().openSession(two, true)));
    use(first);
    ASSERT_TRUE(run(cashSessions().closeSession(closing(one))));

    // A kitchen order no bill covers, in the cloud and on the live list.
    WaiterOrder order;
    order.id = "o1";
    order.tableNumber = 4;
    order.status = OrderStatus::served;
    order.createdAt = DateTime::now().addSeconds(-3600);
    // The order is stored as well as handed to the live list later, because closing it writes to
    // this document.
    put("restaurants/u1/waiter_orders/o1", order.toMap());

    signIn("admin", Orders::loading());
    // The pending bill is reported although the kitchen list is still loading, so the unpaid bills
    // are checked first.
    ring("p1", "c1", "Pending", 80);
    run(closeEndOfDay(container.get(), &ui, QString()));
    EXPECT_EQ(ui.messages.last(),
              "1 bill(s) worth ₹80 are still unpaid — settle or void them in Cashier → Pending "
              "before closing the day.");
    voidBill("p1");
    // A list that has not arrived is not taken for an empty one; the day can't close until it is
    // known whether orders are open.
    run(closeEndOfDay(container.get(), &ui, QString()));
    EXPECT_EQ(ui.messages.last(), "Still loading the kitchen orders — try again in a moment.");

    signIn("admin", Orders::data({order}));
    run(closeEndOfDay(container.get(), &ui, QString()));
    ASSERT_EQ(ui.unbilledShown.size(), 1u) << "Not now: nothing else happens";
    EXPECT_EQ(ui.unbilledShown[0].size(), 1u);
    // Two separate yeses are needed: this flag for the dialog and one queued answer for the
    // confirmation after it.
    ui.closeAllUnbilled = true;
    ui.answers = {true};
    run(closeEndOfDay(container.get(), &ui, QString()));
    EXPECT_EQ(ui.asked.last(), "Close them without a bill?");
    // Closing the orders ends the run. The day itself is closed only by a new run that passes the
    // guards again.
    EXPECT_EQ(ui.messages.last(), "1 order(s) closed. Run End of Day again.");
    EXPECT_EQ(stored("restaurants/u1/waiter_orders/o1")->value("status"), "completed") << "its table shows free";

    signIn("admin");
    ui.answers = {false};
    run(closeEndOfDay(container.get(), &ui, QString()));
    EXPECT_EQ(ui.asked.last(), kMultiDayTitle) << "the first shift opened yesterday";
    EXPECT_TRUE(ui.askedTexts.last().contains("2 calendar days"));

    // Going on past the multi-day question leads to the next guard, an open counter. That one is
    // only told and can't be answered away.
    ui.answers = {true};
    run(closeEndOfDay(container.get(), &ui, QString()));
    ASSERT_EQ(ui.told.size(), 1u);
    EXPECT_EQ(ui.told[0], "A counter is still open");
    EXPECT_TRUE(ui.toldTexts[0].startsWith("Counter 2 has a shift still running. Close it on that till first"));
    EXPECT_TRUE(ui.reports.empty());

    use(second);
    ASSERT_TRUE(run(cashSessions().closeSession(closing(two))));
    use(first);
    // Lets the close made on the second till reach the first before the day is closed there.
    settle();
    // One yes is enough now, for the multi-day question, which comes back because c1 still opened
    // on an earlier day.
    ui.answers = {true};
    run(closeEndOfDay(container.get(), &ui, " all counted "));
    ASSERT_EQ(ui.reports.size(), 1u);
    // This refers into `ui.reports`, and the reprint below adds to that vector, which may move its
    // elements. Read everything from `day` before then.
    const ZReportInputs &day = ui.reports[0].first;
    EXPECT_FALSE(ui.reports[0].second) << "the cash screen stays beneath the day report";
    EXPECT_TRUE(day.isDayReport);
    EXPECT_EQ(day.shiftCount, 2);
    EXPECT_EQ(refreshedAfterClose, 1);
    // The document is keyed by the report's session id without its first four characters, then a
    // dash and a tag made from the set of shifts. Both c1 and c2 must be in the set to find it.
    const DayClose filed = DayClose::fromMap(*stored(kDayCloses + day.session.sessionId.mid(4) + "-" +
                                                     CashSessionService::shiftSetTag(QStringList{"c1", "c2"})));
    EXPECT_EQ(filed.shiftIds.size(), 2);
    EXPECT_EQ(filed.closedBy, "Anita");
    EXPECT_EQ(filed.note, "all counted");
    ASSERT_EQ(ui.chats.size(), 1) << "the owner's text right after the close";
    EXPECT_TRUE(ui.chats[0].startsWith("98450 12345|"));
    DayClose reprinted = filed;
    // The last argument is false for a reprint: the report opens again, but the owner gets no
    // second text.
    openDayReport(*container, &ui, reprinted, false);
    EXPECT_EQ(ui.chats.size(), 1) << "never on a reprint";
    EXPECT_EQ(ui.reports.size(), 2u);
    // Every till takes its business day from the restaurant's mark.
    settle();
    // Checked after settling, so that a failed write of the mark would have had time to show its
    // message.
    EXPECT_FALSE(ui.messages.contains(kMarkFailedText));
    EXPECT_EQ(stored("restaurants/u1")->value("lastDayCloseAt").toString(), filed.closedAt.toIso8601String());
}

// The same empty world gives two messages, chosen by the number of counters: nothing to close with
// two, day not closed with one.
TEST_F(FlowsTest, EndOfDayWithNothingClosedOnAnyCounter) {
    setCounters(2);
    signIn("admin");
    run(closeEndOfDay(container.get(), &ui, QString()));
    EXPECT_EQ(ui.messages.last(), kNothingToCloseText);
    setCounters(1);
    // Signs in again after the setting changes, so the second half starts the same way as the
    // first.
    signIn("admin");
    run(closeEndOfDay(container.get(), &ui, QString()));
    EXPECT_EQ(ui.messages.last(), kDayNotClosedText);
}

TEST_F(FlowsTest, FinishingLeavesRidersAloneAndCountsFailures) {
    WaiterOrder rider;
    rider.id = "r1";
    rider.orderType = "Delivery";
    // An assigned rider is what keeps the order out of reach. The flow stops before its question,
    // so no answer is queued.
    rider.assignedDeliveryBoyId = "boy";
    signIn("admin", Orders::data({rider}));
    run(finishKitchenOrders(container.get(), &ui, {rider}));
    EXPECT_EQ(ui.messages.last(),
              "1 delivery order(s) are still out — mark them delivered and bill them, or unassign "
              "the rider first.");
    EXPECT_TRUE(ui.asked.isEmpty());

    // Two orders; the cloud has only one of them, so the other write fails.
    WaiterOrder a;
    a.id = "a";
    WaiterOrder b;
    b.id = "b";
    // Only a is stored. The write for b has no document to change and fails, and the flow must
    // still count a as closed instead of giving up on both.
    put("restaurants/u1/waiter_orders/a", a.toMap());
    signIn("admin", Orders::data({a, b}));
    ui.answers = {true};
    run(finishKitchenOrders(container.get(), &ui, {a, b}));
    EXPECT_EQ(ui.messages.last(),
              "1 of 2 closed — the rest could not be reached. Check your connection and try again.");
}

}  // namespace
