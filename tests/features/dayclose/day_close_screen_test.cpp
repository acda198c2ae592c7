// The cash and day close screen and the Z report screen driven headless: a blind-counted shift
// closed on the till is replaced by its Z report, which prints with the drawer pulse first and
// shares its PDF.
#include "day_close_world.h"

#include "core/router/navigator.h"
#include "core/router/screen_builders.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/price_text.h"
#include "core/widgets/snack_bar.h"
#include "features/dayclose/close_history.h"
#include "features/dayclose/day_close_routes.h"
#include "features/dayclose/purchase_bills_provider.h"
#include "features/dayclose/day_close_flows.h"
#include "features/dayclose/day_close_screen.h"
#include "features/dayclose/object_names.h"
#include "features/dayclose/unbilled_kot_dialog.h"
#include "features/dayclose/z_report_screen.h"
#include "platform/share_sheet.h"
#include "support/recording_share_sheet.h"
#include "support/loopback_printer.h"
#include "support/router_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

using namespace cash_testing;
using namespace features::dayclose;

namespace {

// Shows one screen at a time in a real window and works it by object name. The helpers settle
// after each action, so a test can look at the result on the next line.
class ScreenTest : public DayCloseWorld {
protected:
    ~ScreenTest() override {
        // The screens were built on the container of the base class, so the window has to go
        // first, and what it leaves pending is finished while the container still exists.
        router.reset();
        settle();
    }
    // A desktop window with a router showing `screen` as its page.
    void present(QWidget *screen) {
        // Takes the old window down before a new one is made, so that two never work on the same
        // container.
        router.reset();
        router = std::make_unique<testing_support::RouterWindow>(*container, AppForm::desktop, QSize(1100, 900));
        // Points into the router just made. It is renewed with each window and must not be kept
        // across another call.
        navigator = &router->navigator();
        navigator->present("/settings/day-close", screen);
        settle();
    }
    template <typename T = QWidget>
    T *find(const QString &name) {
        // Passes over hidden widgets, so null means not on view, whether the widget is missing or
        // only hidden. The checks that something is hidden rely on this.
        for (T *w : router->window().findChildren<T *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    void click(const QString &name) {
        auto *button = find<QAbstractButton>(name);
        ASSERT_TRUE(button) << name.toStdString();
        // A click on a disabled button does nothing in Qt, so without this check a test would go
        // on as if it had been pressed. A failure here ends only this helper, not the test that
        // called it.
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        button->click();
        settle();
    }
    // Replaces the whole text in one go. Use typeKeys where focus or single keys matter.
    void type(const QString &name, const QString &text) {
        auto *field = find<AppTextField>(name);
        ASSERT_TRUE(field) << name.toStdString();
        field->setText(text);
        settle();
    }
    // As a keyboard does: a tap on the field, then one key at a time to whatever has the focus,
    // the screen settling between keys.
    void typeKeys(const QString &name, const QString &text) {
        auto *field = find<AppTextField>(name);
        ASSERT_TRUE(field) << name.toStdString();
        QTest::mouseClick(field->field(), Qt::LeftButton);
        settle();
        for (const QChar c : text) {
            // Asked again before each key, so a screen that rebuilds the field and drops the focus
            // shows up as a failure or a missing digit.
            QWidget *focused = QApplication::focusWidget();
            ASSERT_TRUE(focused) << "nothing has the focus while typing " << name.toStdString();
            // Only characters with a Latin-1 code can be typed this way. "\b" in the text serves
            // as the backspace key.
            QTest::keyClick(focused, c.toLatin1());
            settle();
        }
    }
    // The owner's open shift "s1" (float 500) with one cash bill of 2330, on the cash screen.
    void presentOwnShift() {
        // A failed assertion leaves only this helper, so callers wrap the call to stop the test
        // too. The shift and its bill are stored before the screen is built; they make 500 + 2330
        // = 2830 expected.
        ASSERT_TRUE(run(cashSessions().openSession(shift("s1"), false)));
        ring("b1", "s1", "Cash", 2330);
        signIn("admin");
        present(new DayCloseScreen(*container));
    }
    QString fieldText(const QString &name) {
        auto *field = find<AppTextField>(name);
        // Gives a visible marker when the field is missing, so a failed comparison tells that
        // apart from an empty field.
        return field ? field->text() : QStringLiteral("<not shown>");
    }
    QString snack() {
        SnackBarHost *host = router->window().findChild<SnackBarHost *>();
        // Empty when no message is on view, so a message that has already gone is not read as a
        // new one.
        return host && host->isShowing() ? host->bar()->textLabel()->text() : QString();
    }
    // Collects visible labels only; text on a hidden card doesn't count as shown.
    QStringList texts() {
        QStringList out;
        for (QLabel *l : router->window().findChildren<QLabel *>())
            if (l->isVisible()) out << l->text();
        return out;
    }

    std::unique_ptr<testing_support::RouterWindow> router;
    Navigator *navigator = nullptr;
};

TEST_F(ScreenTest, OnlyTheOwnerAManagerOrACashierGetIn) {
    CashSession open = shift("s1");
    ASSERT_TRUE(run(cashSessions().openSession(open, false)));
    signIn("waiter");
    present(new DayCloseScreen(*container));
    EXPECT_TRUE(find(names::kDayCloseNotPermitted));
    EXPECT_FALSE(find(names::kDayCloseOpenCard)) << "even with an open shift";
}

TEST_F(ScreenTest, ABlindCountedShiftClosesIntoItsZReport) {
    CashSession open = shift("s1");
    // The shift itself is marked as opened by a cashier, to match the signed-in role, so the count
    // is blind.
    open.cashierRole = "cashier";
    ASSERT_TRUE(run(cashSessions().openSession(open, false)));
    ring("b1", "s1", "Cash", 250);
    signIn("cashier");
    present(new DayCloseScreen(*container));

    EXPECT_TRUE(find(names::kDayCloseHidden)) << "a cashier sees no totals before the count";
    EXPECT_FALSE(find(names::kDayCloseXReport));
    EXPECT_FALSE(find(names::kDayCloseEodHistory));
    // The button needs a typed count first.
    EXPECT_FALSE(find<AppButton>(names::kDayCloseReconcile)->isEnabled());
    // Typed 740 against the expected 750, so that a variance of 10 shows once the count locks.
    typeKeys(names::kDayCloseCounted, "740");
    click(names::kDayCloseReconcile);
    click("confirmDialog.confirm");
    settle();
    // Read from the store and not from the screen, because the lock must hold beyond this window.
    ASSERT_TRUE(storedShift("s1").countedAt) << "the count locked in the cloud";
    EXPECT_TRUE(find(names::kDayCloseReconcileCard));
    EXPECT_TRUE(find(names::kDayCloseDrawerLocked));
    // The field stays on view with its figure but takes no more keys, since the count is final.
    EXPECT_TRUE(find<AppTextField>(names::kDayCloseCounted)->field()->isReadOnly());
    EXPECT_TRUE(texts().contains("Short by ₹10")) << "expected 500 + 250";

    click(names::kDayCloseCloseShift);
    settle();
    EXPECT_EQ(storedShift("s1").status, "closed");
    ASSERT_TRUE(navigator->top());
    // The cast gives null if the top screen is of another type, so the assertion after it checks
    // that the report is what opened.
    auto *report = qobject_cast<ZReportScreen *>(navigator->top()->screen());
    ASSERT_TRUE(report) << "the Z report took the cash screen's place";
    // A depth of 1 means the cash screen was replaced. Had it stayed beneath, going back would
    // lead to a shift that is already closed.
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_TRUE(texts().contains("Day 1 Closed"));
}

TEST_F(ScreenTest, AReportMadeJustAfterAStartCountsTheShiftsPurchases) {
    // After a start the purchases' live list answers a moment after it is first asked.
    PurchaseBill bought;
    bought.id = "p1";
    bought.number = "PI-1";
    bought.date = DateTime::now();
    bought.grandTotal = 400;
    using Bills = state::Stream<std::vector<PurchaseBill>>;
    // Answers on a later turn of the event loop, never within the subscription itself. The bill is
    // captured by value because the timer fires after this function has returned.
    extraOverrides = {purchaseBillsProvider.overrideWith([bought](state::Ref &) {
        return Bills([bought](Bills::OnData onData, Bills::OnError) {
            QTimer::singleShot(0, [onData, bought] { onData({bought}); });
            return state::Subscription();
        });
    })};
    ASSERT_TRUE(run(cashSessions().openSession(shift("s1"), false)));
    signIn("admin");
    // The screen has to ask for the purchases as soon as it opens, so that the answer is there
    // before any report is made.
    present(new DayCloseScreen(*container));
    // Read at once, without waiting. If the screen had not asked earlier, this would be the first
    // request and the list would still be empty.
    const std::vector<PurchaseBill> counted = purchasesNow(*container);
    ASSERT_EQ(counted.size(), 1u) << "the close screen's reports would leave the purchase out";
    EXPECT_EQ(counted.front().grandTotal, 400);
}

TEST_F(ScreenTest, DrawerFiguresTypedKeyByKeyKeepEveryDigit) {
    ASSERT_NO_FATAL_FAILURE(presentOwnShift());

    // Kept to compare the pointer after typing: the same text in a new field would still mean that
    // the field was made again.
    auto *counted = find<AppTextField>(names::kDayCloseCounted);
    typeKeys(names::kDayCloseCounted, "2820");
    EXPECT_EQ(fieldText(names::kDayCloseCounted), "2820");
    EXPECT_EQ(find<AppTextField>(names::kDayCloseCounted), counted) << "the field is kept, not made again";
    EXPECT_TRUE(counted->field()->hasFocus());

    click(names::kDayCloseReconcile);
    EXPECT_EQ(find<QLabel>(names::kDayCloseVariance)->text(), "Short by ₹10") << "expected 500 + 2330";
    // Three backspaces are enough to clear the opening float of 500 before the new figure is
    // typed.
    typeKeys(names::kDayCloseClosingFloat, "\b\b\b1000");
    EXPECT_EQ(fieldText(names::kDayCloseClosingFloat), "1000");
    // The count of 2820 less the 1000 that stays in the drawer.
    EXPECT_EQ(find<PriceText>(names::kDayCloseCashToBank)->text(), "₹1,820");

    // Changing the count hides the figures again; the field keeps its focus and the new digit.
    typeKeys(names::kDayCloseCounted, "5");
    EXPECT_EQ(fieldText(names::kDayCloseCounted), "28205");
    EXPECT_FALSE(find(names::kDayCloseReconcileCard));
    EXPECT_TRUE(find<AppTextField>(names::kDayCloseCounted)->field()->hasFocus());
    // The backspace brings back 2820, and the same count must give the same variance.
    typeKeys(names::kDayCloseCounted, "\b");
    click(names::kDayCloseReconcile);
    EXPECT_EQ(find<QLabel>(names::kDayCloseVariance)->text(), "Short by ₹10");
}

// Cash paid in and out while the count is typed: the page around the field changes, the field
// keeps its focus and every digit, and the figures then count the cash moved.
TEST_F(ScreenTest, TheDrawerCountKeepsEveryDigitWhileTheShiftChangesAroundIt) {
    ASSERT_NO_FATAL_FAILURE(presentOwnShift());

    auto *counted = find<AppTextField>(names::kDayCloseCounted);
    ASSERT_TRUE(counted);
    // The hint stands for the card around the field; the same pointer at the end shows that the
    // card was not built again.
    QWidget *countHint = find(names::kDayCloseCountHint);
    QTest::mouseClick(counted->field(), Qt::LeftButton);
    settle();
    const QString digits = QStringLiteral("2910");
    // Sends the keys itself instead of through typeKeys, which clicks the field first and could
    // hide a lost focus. Money goes in before the second key and out before the third.
    for (int i = 0; i < digits.size(); ++i) {
        if (i == 1)
            ASSERT_TRUE(run(cashSessions().recordMovement("s1", true, CashMovement{100, "change", DateTime::now()})));
        if (i == 2)
            ASSERT_TRUE(run(cashSessions().recordMovement("s1", false, CashMovement{30, "milk", DateTime::now()})));
        // Lets the screen take in the movement before the focus is checked and the key is sent.
        settle();
        QWidget *focused = QApplication::focusWidget();
        ASSERT_EQ(focused, counted->field()) << "the field lost its focus before key " << i;
        QTest::keyClick(focused, digits[i].toLatin1());
        settle();
    }
    EXPECT_EQ(find<AppTextField>(names::kDayCloseCounted), counted) << "the field is kept, not made again";
    EXPECT_EQ(find(names::kDayCloseCountHint), countHint) << "so is the card around it";
    EXPECT_EQ(fieldText(names::kDayCloseCounted), "2910");
    EXPECT_TRUE(counted->field()->hasFocus());

    click(names::kDayCloseReconcile);
    ASSERT_TRUE(find<QLabel>(names::kDayCloseVariance));
    // The drawer should hold 2900, so 2910 is 10 over. Without the two movements it would read 80
    // over.
    EXPECT_EQ(find<QLabel>(names::kDayCloseVariance)->text(), "Over by ₹10") << "expected 500 + 2330 + 100 - 30";
}

TEST_F(ScreenTest, TheZReportPrintsWithTheDrawerPulseFirstAndSharesItsPdf) {
    testing_support::LoopbackPrinter paper;
    signIn("admin");
    auto &printer = container->notifier(printerServiceProvider);
    // Connected before the screen opens. This may already use a connection to the printer, which
    // is why the count is taken again below.
    ASSERT_TRUE(run(printer.connectWifiPrinter(paper.host(), paper.port())));
    ZReportInputs in;
    in.session = closing(shift("s9"));
    in.session.countedCash = 1500;
    in.session.billCount = 3;
    present(new ZReportScreen(in, *container));

    for (const QString &name :
         {names::kZReportPrint, names::kZReportShare, names::kZReportWhatsApp, names::kZReportDone})
        EXPECT_TRUE(find<AppButton>(name) && find<AppButton>(name)->isEnabled()) << name.toStdString();
    // The number before the click, so that only what printing adds is measured.
    const int before = paper.connections();
    click(names::kZReportPrint);
    // Waits in small steps and gives up after 80, so a job that never arrives fails the test
    // instead of hanging it.
    for (int i = 0; i < 80 && paper.finished() <= before; ++i) advance(100);
    ASSERT_GT(paper.connections(), before);
    // The length of 5 is needed because the pulse contains a zero byte, where a plain C string
    // would end.
    EXPECT_TRUE(paper.jobs().back().startsWith(QByteArray("\x1b\x70\x00\x19\xfa", 5))) << "the drawer opens first";
    EXPECT_EQ(snack(), "Z-Report sent to the printer");

    auto recorder = std::make_shared<testing_support::RecordingShareSheet>();
    // The share sheet is shared by the whole process. The recorder is taken out again before the
    // assertions, so a failing one can't leave it in place for later tests.
    platform::setShareSheet(recorder);
    click(names::kZReportShare);
    platform::setShareSheet(nullptr);
    ASSERT_EQ(recorder->shared.size(), 1u);
    // The file is named after the session, so reports of different shifts get different names.
    EXPECT_TRUE(recorder->shared[0].path.endsWith("/zreport_s9.pdf"));
    EXPECT_EQ(recorder->shared[0].text, "Z-Report");

    // Clears the message from before, so the next reading can only be the one from the WhatsApp
    // button.
    router->window().findChild<SnackBarHost *>()->clear();
    // No owner's number was set in this test, so the button explains where to enter it and stays
    // enabled until then.
    click(names::kZReportWhatsApp);
    EXPECT_EQ(snack(), "Set the owner's WhatsApp number in Settings → WhatsApp Reports");
}

TEST_F(ScreenTest, TheStartFormOpensAShiftOnceTheOpenerIsVerified) {
    // Stored directly as closed and in no day close, so it counts as pending and the new shift is
    // number 2.
    put(kSessions + "older", closing(shift("older")).toMap());
    signIn("admin");
    present(new DayCloseScreen(*container));
    EXPECT_TRUE(find(names::kDayCloseTodaySoFar));
    EXPECT_TRUE(find(names::kDayCloseEndOfDay));
    EXPECT_EQ(find<QLabel>(names::kDayCloseStartTitle)->text(), "Open Day 2");
    auto *start = find<AppButton>(names::kDayCloseStart);
    ASSERT_TRUE(start);
    EXPECT_FALSE(start->isEnabled()) << "nobody verified yet";
    // The start button waits for someone to be verified as the opener, which the owner's sign-in
    // does here.
    click(names::kSignInOwner);
    // A lone point can be typed but is no number, so it has to be caught when the start button is
    // pressed.
    type(names::kDayCloseOpeningFloat, ".");
    click(names::kDayCloseStart);
    EXPECT_EQ(snack(), "Enter a valid opening float.");
    router->window().findChild<SnackBarHost *>()->clear();
    type(names::kDayCloseOpeningFloat, "250.5");
    click(names::kDayCloseStart);
    settle();
    // The stored float may have a fraction, but this region's text shows whole rupees: 250.5 reads
    // as 251.
    EXPECT_EQ(snack(), "Day 2 started with float ₹251.");
    EXPECT_TRUE(find(names::kDayCloseOpenCard));
    EXPECT_TRUE(find(names::kDayCloseSales)) << "the owner sees the figures";
}

TEST_F(ScreenTest, TheUnbilledOrdersDialogListsAndAnswers) {
    signIn("admin");
    present(new DayCloseScreen(*container));
    WaiterOrder order;
    order.id = "o1";
    order.orderNumber = "17";
    order.tableNumber = 4;
    order.status = OrderStatus::served;
    auto answer = start(showUnbilledKotDialog(router->window().findChild<DayCloseScreen *>(), {order}));
    // Started and not waited for, because the dialog answers only after the click further down.
    // Waiting here would never end.
    settle();
    // One order makes a list of 80; the list is sized to its content.
    EXPECT_EQ(find<QScrollArea>(names::kUnbilledList)->height(), 80);
    EXPECT_EQ(find<AppButton>(names::kUnbilledCloseAll)->text(), "Close all 1");
    EXPECT_TRUE(texts().contains("1 kitchen order with no bill"));
    EXPECT_TRUE(texts().contains("Dining · Served"));
    click(names::kUnbilledCloseAll);
    settle();
    // The task must have finished before its answer is read: the first star reaches the optional,
    // the second the bool in it.
    ASSERT_TRUE(answer->has_value());
    EXPECT_TRUE(**answer);
}

TEST(DayCloseRoutes, TheCashScreenHasItsAddress) {
    registerDaycloseRoutes();
    EXPECT_TRUE(hasScreen("/settings/day-close"));
    // Screens are registered for the whole process, so the entry is removed for the tests that run
    // afterwards.
    unregisterScreen("/settings/day-close");
}

}  // namespace
