// The bill panel on screen over a real cart: what it shows, its payment chips and inputs, its own
// confirmations and messages, the entries it calls, the success overlay and the UPI dialog.
#include "features/cashier/order/cart_fixture.h"

#include "core/database/repositories/category_repository.h"
#include "core/printer/printer_providers.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/route.h"
#include "core/widgets/snack_bar.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/order/send_in_flight.h"
#include "features/cashier/panel/bill_panel.h"
#include "features/cashier/panel/loyalty_bar.h"
#include "features/cashier/panel/object_names.h"
#include "features/cashier/panel/panel_actions.h"
#include "features/cashier/panel/payment_area.h"
#include "features/cashier/panel/payment_inputs.h"
#include "features/cashier/panel/success_overlay.h"
#include "features/loyalty/loyalty_providers.h"
#include "features/waiter/object_names.h"
#include "support/fake_printer_links.h"
#include "support/test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>

using namespace cart_testing;
using namespace testing_support;
namespace names = features::cashier::names;

namespace {

// Box opens and other work on the worker threads end, and their answers arrive, while the boxes
// of this test are still open (the printer service opens its boxes in the background).
void finishBackgroundWork() {
    // The order matters: once the pool is idle, whatever the workers posted waits in the event
    // queue, and only then can draining deliver it. Draining first could miss the answer of a
    // worker still running.
    QThreadPool::globalInstance()->waitForDone();
    // One delivered answer may queue a further event, so a single pass need not be enough. The
    // fixed count of 20 keeps this from looping without end.
    for (int i = 0; i < 20; ++i) drainEvents();
}

// The prices give the sums used below: two dosas make 200, and with 5 % tax 210. The id "dosa" is
// also the item that earns stamps in the loyalty tests.
const MenuItem kDosa = menuItem("dosa", "Dosa", 100);
const MenuItem kTea = menuItem("tea", "Tea", 20);

// The override lambdas capture this while the base class is still being built, when entries and
// flows do not exist yet. That holds only as long as nobody reads the two providers before the
// constructor body, where the panel is made.
class PanelWidget : public CartTest {
protected:
    // The counter's entries and flows are the test's `entries` and `flows` (none filled at first).
    PanelWidget()
        : CartTest({counterEntriesProvider.overrideWith([this](state::Ref &) { return entries; }),
                    counterFlowsProvider.overrideWith([this](state::Ref &) { return flows; })}) {
        // The panel sits in the window without a layout, so a test that changes the size must
        // resize both.
        window.resize(480, 900);
        panel = new BillPanel(PanelHost::Wide, container, &window);
        panel->resize(480, 900);
        window.show();
        drainEvents();
    }
    // The panel goes while the container it was built on still lives in the base class. Deleting
    // it by hand also takes it off the window's list of children, so the window does not delete it
    // a second time. Background work ends last, before the base class takes its world down.
    ~PanelWidget() override {
        window.close();
        delete panel;
        finishBackgroundWork();
    }

    // The shown control of that name (a closed dialog may linger until deleted).
    template <typename W = QWidget>
    W *find(const QString &name) {
        // The search also finds hidden controls. A visible one wins; failing that the last one
        // found is returned, and null only when the name is unknown. A non-null result therefore
        // does not prove that the control is on screen; use visible() for that.
        const QList<W *> all = window.findChildren<W *>(name);
        for (W *w : all)
            if (w->isVisible()) return w;
        return all.isEmpty() ? nullptr : all.last();
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the test runs on
    // after a missing button. The click is made in code: it works on a hidden button too, but does
    // nothing on a disabled one.
    void click(const QString &name) {
        auto *button = find<QAbstractButton>(name);
        ASSERT_TRUE(button) << name.toStdString();
        button->click();
        drainEvents();
    }
    // The whole text is replaced, not added to. The field has to exist already, since the result
    // of find is used without a check.
    void type(const QString &field, const QString &text) {
        find<AppTextField>(field)->field()->setText(text);
        drainEvents();
    }
    // An empty string stands both for no message host yet and for a host with nothing showing, so
    // tests can check for silence without caring which it is.
    QString snack() {
        auto *host = window.findChild<SnackBarHost *>();
        return host && host->isShowing() ? host->bar()->textLabel()->text() : QString();
    }
    // A control that was never made counts as not visible. Qt reports a widget as visible only
    // when its parents are shown too, which is why the constructor shows the window.
    bool visible(const QString &name) {
        QWidget *w = find(name);
        return w && w->isVisible();
    }
    // After a change of `entries` or `flows` too.
    void redraw() {
        // The overrides return copies of entries and flows, so filling in a member later does not
        // reach the container by itself. Invalidating makes the providers copy again, and the
        // refresh then lets the panel draw from the new values.
        container.invalidate(counterEntriesProvider);
        container.invalidate(counterFlowsProvider);
        drainEvents();
        panel->refresh();
    }

    CounterEntries entries;
    CounterFlows flows;
    QWidget window;
    // Held as a raw pointer and deleted in the destructor, before the window that is its parent
    // goes.
    BillPanel *panel;
};

TEST_F(PanelWidget, EmptyCartShowsTheHintOnlyThenTheLinesTotalsAndButtons) {
    EXPECT_TRUE(visible(names::kEmptyHint));
    EXPECT_FALSE(visible(names::kClear));
    EXPECT_FALSE(visible(names::kTotals));
    add(kDosa, 2);
    drainEvents();
    EXPECT_FALSE(visible(names::kEmptyHint));
    EXPECT_TRUE(visible(names::line(0)));
    EXPECT_TRUE(visible(names::kClear));
    EXPECT_TRUE(visible(names::kPreBill));
    // Flows nobody filled hide their buttons.
    EXPECT_FALSE(visible(names::kSendKot));
    EXPECT_FALSE(visible(names::kBillButton));
    EXPECT_FALSE(visible(names::kSplit));

    int sends = 0;
    // The counter is captured by reference and the flow outlives no longer than this test, so the
    // count can be read after the click. The button appears only after the redraw hands the new
    // flow to the panel.
    flows.sendKot = [&sends](QWidget *) { ++sends; };
    redraw();
    ASSERT_TRUE(visible(names::kSendKot));
    EXPECT_EQ(find<AppButton>(names::kSendKot)->text(), "SEND KOT");
    click(names::kSendKot);
    EXPECT_EQ(sends, 1);

    // The flag is set by hand to stand in for a send still under way. The button must show that
    // and refuse taps, or a second tap could send the same order twice.
    container.notifier(cashierSendInFlightProvider).setState(true);
    drainEvents();
    EXPECT_TRUE(find<AppButton>(names::kSendKot)->isLoading());
    EXPECT_FALSE(find<AppButton>(names::kSendKot)->isEnabled());
}

TEST_F(PanelWidget, PlusAndMinusAndTheKitchenNotice) {
    add(kDosa, 2);
    drainEvents();
    click(names::linePlus(0));
    EXPECT_EQ(lines()[0].quantity, 3);
    click(names::lineMinus(0));
    EXPECT_EQ(lines()[0].quantity, 2);
    // The key is taken from the line as it is now. An entry under that key is enough to block the
    // minus: the quantity stays 2 and the notice explains why, while the plus below still raises
    // it to 3.
    setSide(&OrderSide::kitchenSent, KitchenSent{{lineKeyOf(lines()[0]), 1}});
    drainEvents();
    click(names::lineMinus(0));
    EXPECT_EQ(lines()[0].quantity, 2);
    EXPECT_EQ(snack(), "Dosa is already in the kitchen. Take it off from Orders — that asks for a reason.");
    click(names::linePlus(0));
    EXPECT_EQ(lines()[0].quantity, 3);
}

// The steppers and the amounts of all lines stand in columns, whatever each line's amount and
// quantity are wide.
TEST_F(PanelWidget, TheLinesStepperAndAmountColumnsStayAlignedForAmountsOfEveryWidth) {
    // Twelve dosas against one tea give amounts and quantities of clearly different widths, which
    // would push the columns apart if each line were laid out by its own content.
    add(kDosa, 12);
    add(kTea, 1);
    drainEvents();
    // Positions are measured in the panel's coordinates, so lines with different parents can be
    // compared. A missing control gives -1.
    auto leftOf = [this](const QString &name) {
        QWidget *w = find(name);
        return w ? w->mapTo(panel, QPoint(0, 0)).x() : -1;
    };
    // Without this check two missing steppers would both give -1 and the comparison below would
    // pass.
    EXPECT_GE(leftOf(names::lineMinus(0)), 0);
    EXPECT_EQ(leftOf(names::lineMinus(0)), leftOf(names::lineMinus(1)));
    EXPECT_EQ(leftOf(names::linePlus(0)), leftOf(names::linePlus(1)));
}

// The parcel set bar is set in place: the stepper tapped again and again stays the one under the
// finger, with its focus, while the set's count and chips change around it.
TEST_F(PanelWidget, TheParcelSetBarKeepsItsTappedStepperWhileTheSetsChange) {
    // Qt gives keyboard focus only inside the active window, so without this the hasFocus check
    // below would fail whatever the bar does.
    QApplication::setActiveWindow(&window);
    add(kDosa, 1);
    drainEvents();
    // The pointers to the stepper and the first chip are kept so that identity can be compared
    // later: a control made anew would carry the same name but another address.
    auto *plus = find<QPushButton>(names::kSetQtyPlus);
    ASSERT_TRUE(plus);
    QWidget *firstSet = find(names::setChip(0));
    plus->setFocus();
    // Three taps take the set from 1 to 4, hence 4P and ×4 below. The ASSERT stops the test before
    // the next tap if the stepper was replaced, because plus might then point to a deleted widget.
    for (int tap = 0; tap < 3; ++tap) {
        QTest::mouseClick(plus, Qt::LeftButton);
        drainEvents();
        ASSERT_EQ(find<QPushButton>(names::kSetQtyPlus), plus) << "the stepper was made again after tap " << tap;
    }
    EXPECT_TRUE(plus->hasFocus());
    EXPECT_EQ(find<QLabel>(names::kSetQty)->text(), "4P");
    EXPECT_EQ(find<QPushButton>(names::setChip(0))->text(), "Set 1  ×4");
    EXPECT_EQ(find(names::setChip(0)), firstSet);

    click(names::kAddSet);  // a chip more, the first one kept; the empty new set has no stepper
    EXPECT_EQ(find(names::setChip(0)), firstSet);
    ASSERT_TRUE(find(names::setChip(1)));
    EXPECT_EQ(find<QPushButton>(names::setChip(1))->text(), "Set 2");
    EXPECT_FALSE(visible(names::kSetQtyPlus));
    // Going back to the first set brings its stepper and its count of 4 back, so adding the empty
    // set has not touched it.
    QTest::mouseClick(find(names::setChip(0)), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(order().activeSetIndex, 0);
    EXPECT_TRUE(visible(names::kSetQtyPlus));
    EXPECT_EQ(find<QLabel>(names::kSetQty)->text(), "4P");
}

TEST_F(PanelWidget, PaymentChipsSplitAndCredit) {
    add(kDosa, 2);  // 200 + 5 % = 210
    drainEvents();
    EXPECT_TRUE(visible(names::paymentChip("UPI")));
    EXPECT_FALSE(visible(names::paymentChip("Credit")));  // no credit dialog wired
    EXPECT_FALSE(visible(names::kTipOpen));               // no method yet

    click(names::paymentChip("Cash"));
    EXPECT_EQ(order().paymentMethod, QString("Cash"));
    ASSERT_TRUE(visible(names::kTenderedInput));
    // 200 is less than the 210 due, so the label speaks of what is still missing.
    type(names::kTenderedField, "200");
    EXPECT_EQ(find<QLabel>(names::kTenderedLabel)->text(), "Short by");
    // The quick amount replaces the typed 200: 500 - 210 = 290 to give back. Were it added to it,
    // the change would be 490.
    click(names::quickCash(500));
    EXPECT_EQ(find<QLabel>(names::kTenderedLabel)->text(), "Change due");
    EXPECT_EQ(find<QLabel>(names::kTenderedAmount)->text(), "₹290");
    EXPECT_TRUE(visible(names::kTipOpen));

    // A fresh split puts the whole 210 on the card and nothing in cash, and the cash input of the
    // plain Cash method goes away.
    click(names::paymentChip("Split"));
    EXPECT_EQ(order().paymentMethod, QString("Split"));
    EXPECT_DOUBLE_EQ(order().splitCard, 210);
    EXPECT_FALSE(visible(names::kTenderedInput));
    // The typed figure is the cash part and the other part follows from the total: 210 - 60 = 150.
    // The two must keep adding up to the bill.
    type(names::kSplitAmount, "60");
    EXPECT_DOUBLE_EQ(order().splitCash, 60);
    EXPECT_DOUBLE_EQ(order().splitCard, 150);
    EXPECT_EQ(find<QLabel>(names::kSplitAuto)->text(), "₹150");
    click(names::paymentChip("Split"));  // a repeat puts the parts back
    EXPECT_DOUBLE_EQ(order().splitCash, 0);
    EXPECT_DOUBLE_EQ(order().splitCard, 210);

    // The credit switch without a customer asks; a cancel leaves it off and the parts alone. A
    // confirmed customer is stored by the panel.
    std::optional<CreditInfo> answer;
    int asked = 0;
    // The lambda reads answer at the time of the call, so the test changes the reply without
    // wiring the entry again: empty means the dialog was cancelled, a value means it was
    // confirmed. It awaits nothing, so the reply is ready at once.
    entries.askCreditCustomer = [&](QWidget *) -> QCoro::Task<std::optional<std::pair<QString, QString>>> {
        ++asked;
        if (!answer) co_return std::nullopt;
        co_return std::make_pair(answer->name, answer->phone);
    };
    redraw();
    // The cancel must undo the tick the click put on the checkbox, otherwise the switch would show
    // credit while the order still has 210 on the card.
    click(names::kSplitCreditSwitch);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(find<QCheckBox>(names::kSplitCreditSwitch)->isChecked());
    EXPECT_DOUBLE_EQ(order().splitCard, 210);

    // The typed 60 still stands and applies again: paid now 60 in cash, the rest on credit.
    answer = CreditInfo{"Ravi", "9876543210"};
    // The customer is asked for a second time because the cancel stored nobody. With the switch
    // on, the remaining 210 - 60 = 150 goes to credit instead of the card, and the method stays
    // Split.
    click(names::kSplitCreditSwitch);
    EXPECT_TRUE(find<QCheckBox>(names::kSplitCreditSwitch)->isChecked());
    EXPECT_DOUBLE_EQ(order().splitCash, 60);
    EXPECT_DOUBLE_EQ(order().splitCredit, 150);
    EXPECT_EQ(find<QLabel>(names::kSplitAutoLabel)->text(), "Credit (auto)");
    EXPECT_EQ(order().paymentMethod, QString("Split"));

    // With a customer stored, the switch asks nothing.
    click(names::kSplitCreditSwitch);
    // The first click turned the switch off, this one turns it on again. The count stays at 2, so
    // the customer stored before is used.
    click(names::kSplitCreditSwitch);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(find<QCheckBox>(names::kSplitCreditSwitch)->isChecked());

    // Credit chip: a cancel keeps the method chosen before.
    click(names::paymentChip("Cash"));
    answer.reset();
    // The chip asks although a customer was confirmed for the split earlier, so the count goes
    // from 2 to 3. The method must not change before the answer is in, or a cancel would lose
    // Cash.
    click(names::paymentChip("Credit"));
    EXPECT_EQ(order().paymentMethod, QString("Cash"));
    EXPECT_EQ(asked, 3);
    answer = CreditInfo{"Meena", "9000000001"};
    click(names::paymentChip("Credit"));
    EXPECT_EQ(order().paymentMethod, QString("Credit"));
    EXPECT_TRUE(visible(names::kCreditBar));
    EXPECT_TRUE(find<QPushButton>(names::kCreditBar)->text().contains("Meena · 9000000001"));
}

TEST_F(PanelWidget, ANewSplitInputStartsFromTheStoredCashWithBothSwitchesOff) {
    add(kDosa, 2);
    // The parts are cash 150, card 60 and credit 0, which add up to the 210 of two dosas. They are
    // set on the cart before the panel draws its split input, as happens when a stored order is
    // opened.
    cart().setSplitPayment(150, 60, 0);
    drainEvents();
    EXPECT_EQ(find<AppTextField>(names::kSplitAmount)->text(), "150.00");
    EXPECT_FALSE(find<QCheckBox>(names::kSplitCreditSwitch)->isChecked());
    EXPECT_DOUBLE_EQ(order().splitCard, 60);  // untouched until the first edit
}

TEST_F(PanelWidget, TipPercentAndClose) {
    add(kDosa, 2);
    // The tip button is offered only once a payment method is chosen, so one is set first.
    cart().setPaymentMethod("Card");
    drainEvents();
    click(names::kTipOpen);
    // Five percent is taken from the total with tax: 210 × 0.05 = 10.5. The field shows it with
    // two decimals, while the order keeps the number.
    click(names::tipPercent(5));
    EXPECT_DOUBLE_EQ(order().tipAmount, 10.5);
    EXPECT_EQ(find<AppTextField>(names::kTipField)->text(), "10.50");
    type(names::kTipField, "25");
    EXPECT_DOUBLE_EQ(order().tipAmount, 25);
    // Closing the tip does more than hide the field: it sets the tip back to 0, so no amount stays
    // on the bill unseen.
    click(names::kTipClose);
    EXPECT_DOUBLE_EQ(order().tipAmount, 0);
    EXPECT_TRUE(visible(names::kTipOpen));
    EXPECT_FALSE(visible(names::kTipField));
}

TEST_F(PanelWidget, ClearKeepsTheCustomersAndSaysWhenAParcelComesBack) {
    add(kDosa, 2);
    // The business customer is kept beside the order, not in it. That is why it can outlive the
    // clearing of the lines.
    setSide(&OrderSide::b2bInfo, Maybe<B2bInfo>(B2bInfo{"Addr", "Acme", "TRN1"}));
    drainEvents();
    click(names::kClear);
    click(QStringLiteral("confirmDialog.confirm"));
    EXPECT_TRUE(order().isEmpty());
    EXPECT_TRUE(side(orderSideProvider).b2bInfo.has_value());
    // No parcel was parked here, so there is nothing to announce.
    EXPECT_TRUE(snack().isEmpty());

    // A parked parcel comes back when a dining seat is cleared.
    add(kTea, 1);
    // Choosing a seat parks the parcel with the tea, and the dosa added next belongs to the seat.
    // Clearing removes only the seat's dosa; the tea returns as the current parcel order.
    cart().selectTableAndSeat(3, 1);
    add(kDosa, 1);
    drainEvents();
    click(names::kClear);
    click(QStringLiteral("confirmDialog.confirm"));
    EXPECT_EQ(order().orderType, "Parcel");
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].menuItemId, "tea");
    EXPECT_EQ(snack(), "Parked parcel is back in the cart");
}

TEST_F(PanelWidget, PreBillWithoutPrinterAndSplitUnderAReward) {
    add(kDosa, 2);
    double splitTotal = 0;
    // The entry records the total it is handed. Since it starts at 0, a value of 210 proves both
    // that the entry was called and that it was given the total with tax.
    entries.openSplitBill = [&splitTotal](QWidget *, double total) { splitTotal = total; };
    redraw();
    click(names::kPreBill);
    EXPECT_EQ(snack(), "Connect a printer to print the pre-bill");
    click(names::kSplit);
    EXPECT_DOUBLE_EQ(splitTotal, 210);

    // Back to 0, so that a call made in spite of the reward would show.
    splitTotal = 0;
    cart().setDiscount("Free Tea", "loyalty", 20);
    drainEvents();
    // The printer message may still be showing; it is cleared so that the text read below can only
    // come from the second tap on split.
    window.findChild<SnackBarHost *>()->clear();
    click(names::kSplit);
    EXPECT_DOUBLE_EQ(splitTotal, 0);
    EXPECT_EQ(snack(), "Remove the reward before splitting — a free item cannot be shared across bills.");
}

TEST_F(PanelWidget, DiscountRowOpensTheSheetExceptForAReward) {
    add(kDosa, 2);
    drainEvents();
    click(names::kAddDiscount);
    auto *sheet = find<QWidget>(names::kDiscountSheet);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    // The sheet is closed through its route, so that the search further down does not meet it
    // still open.
    Route::of(sheet)->close();
    drainEvents();

    cart().setDiscount("Free Tea", "loyalty", 20);
    drainEvents();
    ASSERT_TRUE(visible(names::kDiscountRow));
    QTest::mouseClick(find(names::kDiscountRow), Qt::LeftButton);
    drainEvents();
    // The sheet closed above may not be deleted yet, and find falls back to hidden controls. Both
    // no sheet and a hidden one therefore mean that the tap opened nothing.
    QWidget *again = find<QWidget>(names::kDiscountSheet);
    EXPECT_TRUE(!again || !again->isVisible());
    // A reward cannot be edited in the sheet, but it can still be taken off; that clears the
    // discount type altogether.
    click(names::kDiscountClose);
    EXPECT_FALSE(order().discountType.has_value());
}

TEST_F(PanelWidget, SuccessOverlayClosesItselfAfter700Ms) {
    showSuccessOverlay(&window, "W0042", "Bill saved", false, false);
    drainEvents();
    auto *overlay = find<Route>(names::kSuccessOverlay);
    ASSERT_TRUE(overlay);
    // The tap lands in the corner at 2,2, and the overlay has to stay open: a stray tap must not
    // cut the message short.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(2, 2));  // beside the card
    drainEvents();
    EXPECT_FALSE(overlay->isFinished());
    // The two steps close in on the limit: still open at 699 ms, finished at 701 ms.
    advance(699);
    EXPECT_FALSE(overlay->isFinished());
    advance(2);
    EXPECT_TRUE(overlay->isFinished());

    // The three cases are: printed; not printed though paper was wanted; and no paper wanted. Only
    // the middle one counts as not done and carries the printer hint, which the formula printed ||
    // !paper gives as true, false, true.
    struct Case {
        bool printed, paper;
        Icon::Name icon;
        bool hint;
    } cases[] = {{true, true, Icon::print, false}, {false, true, Icon::save, true}, {false, false, Icon::save, false}};
    for (const Case &c : cases) {
        const SuccessLook look = successLook(c.printed, c.paper);
        EXPECT_EQ(look.icon, c.icon);
        EXPECT_EQ(look.printerHint, c.hint);
        EXPECT_EQ(look.done, c.printed || !c.paper);
    }
}

TEST_F(PanelWidget, UpiDialogWhatsAppOverItAndDone) {
    // The bill is filled in by hand and not stored; the dialog gets the number, the bill and the
    // amount as arguments.
    Bill bill;
    bill.id = "b1";
    bill.billNumber = "W0042";
    bill.total = 210;
    showUpiPaymentDialog(&window, container, bill.billNumber, "shop@upi", "Spice", bill, 210,
                         *container.read(settingsProvider));
    drainEvents();
    auto *upi = find<Route>(names::kUpiDialog);
    ASSERT_TRUE(upi);
    // Sending the bill opens a second route above the payment dialog. The payment dialog must
    // survive that, since the payment is not confirmed until Done is tapped.
    click(names::kUpiWhatsApp);
    settle();
    auto *whatsApp = window.findChild<Route *>(QStringLiteral("whatsappBill"));
    EXPECT_TRUE(whatsApp && whatsApp->isVisible());
    EXPECT_FALSE(upi->isFinished());
    // The upper dialog is closed first, so that Done is tapped with the payment dialog on top
    // again.
    if (whatsApp) whatsApp->close();
    drainEvents();
    click(names::kUpiDone);
    EXPECT_TRUE(upi->isFinished());
}

}  // namespace

namespace {

// The pre-bill on a till whose only printer is a kitchen station on the network.
class PreBillStation : public testing_support::EngineWorld {
protected:
    // The clock is fixed. The station is saved before the container is made, so the providers find
    // it the first time they are read. Only the network link is filled in and the others are null,
    // which suits a station reached over wifi.
    PreBillStation() : EngineWorld(DateTime::local(2026, 3, 14, 10, 0).microsecondsSinceEpoch()) {
        till = device();
        use(till);
        auto settings = std::make_shared<RestaurantSettings>();
        settings->kotPrinters = {KotPrinter{"BAR", "Bar", "10.0.0.9:9100", "wifi"}};
        run(SettingsRepository().saveSettings(settings));
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            printerLinksProvider.overrideWithValue(PrinterLinks{network, nullptr, nullptr, nullptr})});
        window.resize(480, 900);
        window.show();
    }
    // The container goes only after the background work has ended, because the printer service it
    // holds may still be working. The last settle handles what its removal leaves behind, while
    // the boxes still exist.
    ~PreBillStation() override {
        window.close();
        finishBackgroundWork();
        container.reset();
        settle();
    }

    testing_support::EngineDevice till;
    testing_support::LocalBoxes boxes;
    // Shared between the container's override and the test, so the jobs sent to the link can be
    // read here.
    std::shared_ptr<FakeNetworkLink> network = std::make_shared<FakeNetworkLink>();
    std::unique_ptr<state::ProviderContainer> container;
    QWidget window;
};

TEST_F(PreBillStation, AStationPrinterIsEnoughForThePreBill) {
    // Reading the provider is what creates the service, and the spin gives it time to restore the
    // printer. The ASSERT makes sure of this condition: without a printer the pre-bill would fail
    // for another reason than the one tested.
    container->read(printerServiceProvider);  // restores the saved station printer
    spin();
    ASSERT_TRUE(container->read(printerServiceProvider).hasAnyPrinter());
    container->notifier(currentOrderProvider).addItemWithQty(kDosa, 2, 1, {});
    // The action is called directly, as this fixture has a bare window and no panel.
    preBill(&window, *container);
    spin();
    settle();
    // The message alone would not prove that anything was sent, so the jobs that reached the fake
    // link are checked too.
    EXPECT_FALSE(network->jobs.isEmpty());
    EXPECT_EQ(window.findChild<SnackBarHost *>()->bar()->textLabel()->text(), "Pre-bill printing…");
    EXPECT_TRUE(container->read(currentOrderProvider).paymentMethod == std::nullopt);  // the cart is untouched
}

}  // namespace

namespace {

TEST_F(PanelWidget, NoteEditOpensTheNoteDialogUnlessTheKitchenHasTheLine) {
    // The shared constant has no category, so a copy gets one. The dialog finds the instruction
    // chips by way of the item's category, which is why categories and menu must both be in place
    // before the line is added.
    MenuItem dosa = kDosa;
    dosa.categoryId = "south";
    Category south;
    south.id = "south";
    south.name = "South";
    south.instructions = {"half plate", "extra chutney"};
    run(CategoryRepository().replaceFromCloud({south}, CloudListSource::Server));
    // The list was written through the repository, past the provider, so the provider has to load
    // it again.
    container.notifier(features::menu::categoriesProvider).reload();
    setMenu({dosa});
    add(dosa, 1);
    drainEvents();
    QTest::mouseClick(find(names::lineName(0)), Qt::LeftButton);
    drainEvents();
    ASSERT_TRUE(visible(features::waiter::names::kAddNote));
    EXPECT_TRUE(visible(features::waiter::names::kAddNoteInstruction + "0"));  // the category's chips
    auto *second = find<QAbstractButton>(features::waiter::names::kAddNoteInstruction + "1");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text(), "extra chutney");
    auto *field = find<QPlainTextEdit>(features::waiter::names::kAddNoteField);
    ASSERT_TRUE(field);
    // The blanks around the text are there on purpose: the line must store the trimmed "crispy".
    field->setPlainText("  crispy ");
    click(features::waiter::names::kAddNoteOk);
    settle();
    EXPECT_EQ(lines()[0].note, QString("crispy"));

    // The key is worked out again from the line with its new note, so that the entry belongs to
    // the line as it now stands. A note changed after sending would not reach the kitchen, hence
    // the refusal.
    setSide(&OrderSide::kitchenSent, KitchenSent{{lineKeyOf(lines()[0]), 1}});
    drainEvents();
    QTest::mouseClick(find(names::lineName(0)), Qt::LeftButton);
    drainEvents();
    EXPECT_FALSE(visible(features::waiter::names::kAddNote));
    EXPECT_EQ(snack(), "Already sent to kitchen — add the item again with a note instead");
}

// The loyalty bar over a fixed set of cards.
class LoyaltyBarFlow : public testing_support::EngineWorld {
protected:
    // The first card has 10 stamps of a target of 10 and is full; the other two, with 3 and 4, are
    // not. The last two keys both end in 3333 to give an ambiguous match, while 3210 fits only the
    // first.
    LoyaltyBarFlow() : EngineWorld(DateTime::local(2026, 3, 14, 10, 0).microsecondsSinceEpoch()) {
        till = device();
        use(till);
        auto settings = std::make_shared<RestaurantSettings>();
        settings->loyaltyStampsNeeded = 8;
        settings->loyaltyHeadStart = 2;
        settings->loyaltyEarnItemIds = {"dosa"};
        settings->loyaltyRewardValue = 50;
        run(SettingsRepository().saveSettings(settings));
        features::loyalty::CardMap cards;
        for (auto [key, count] :
             std::vector<std::pair<QString, int64_t>>{{"919876543210", 10}, {"919811113333", 3}, {"919822223333", 4}}) {
            features::loyalty::LoyaltyCard card;
            card.key = key;
            card.count = count;
            card.target = 10;
            cards[key] = card;
        }
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override>{features::loyalty::loyaltyCardsProvider.overrideWithValue(cards)});
        bar = new LoyaltyBar(*container, &window);
        window.resize(480, 700);
        window.show();
    }
    // The bar was built on the container, so it goes first and the container only after the
    // background work has ended.
    ~LoyaltyBarFlow() override {
        window.close();
        delete bar;
        finishBackgroundWork();
        container.reset();
        settle();
    }
    const CurrentOrder &order() { return container->read(currentOrderProvider); }
    // A test may call this twice, and the closed dialog of the first call may linger. The last
    // field and the last button are therefore taken, being those of the newest dialog. The settle
    // afterwards lets the linking finish before the order is checked.
    void attachTyping(const QString &typed) {
        bar->attach();
        drainEvents();
        auto fields = window.findChildren<AppTextField *>(names::kLoyaltyField);
        ASSERT_FALSE(fields.isEmpty());
        fields.last()->field()->setText(typed);
        auto adds = window.findChildren<QAbstractButton *>(names::kLoyaltyAdd);
        adds.last()->click();
        settle();
    }
    QString snack() {
        auto *host = window.findChild<SnackBarHost *>();
        return host && host->isShowing() ? host->bar()->textLabel()->text() : QString();
    }

    testing_support::EngineDevice till;
    testing_support::LocalBoxes boxes;
    std::unique_ptr<state::ProviderContainer> container;
    QWidget window;
    LoyaltyBar *bar;
};

TEST_F(LoyaltyBarFlow, LastDigitsLinkTheOnlyMatchingCardAndAFullCardIsRedeemed) {
    // The line gives the reward something to be taken from: two dosas make 200, and the reward is
    // worth 50.
    container->notifier(currentOrderProvider).addItemWithQty(kDosa, 2, 1, {});
    attachTyping("3210");
    EXPECT_EQ(order().loyaltyPhone, QString("919876543210"));  // the key, never the typed text
    EXPECT_EQ(order().discountType, QString("loyalty"));
    EXPECT_DOUBLE_EQ(order().discountValue, 50);
    EXPECT_EQ(order().discountReason, QString("Stamp reward"));
}

TEST_F(LoyaltyBarFlow, TwoMatchesOrNoDigitsLinkNothing) {
    container->notifier(currentOrderProvider).addItemWithQty(kDosa, 2, 1, {});
    // Two cards end in these digits. Picking either could give the stamps to the wrong customer,
    // so neither is linked and the full number is asked for.
    attachTyping("3333");
    EXPECT_FALSE(order().loyaltyPhone.has_value());
    EXPECT_EQ(snack(), "No card ends with 3333 — type the full mobile number.");
    // Cleared so that the next text read belongs to the second attempt.
    window.findChild<SnackBarHost *>()->clear();
    attachTyping("  ");
    EXPECT_FALSE(order().loyaltyPhone.has_value());
    EXPECT_EQ(snack(), "Enter a mobile number.");
}

TEST_F(LoyaltyBarFlow, AFullCardOnADiscountedBillIsLinkedButNotRedeemed) {
    auto &cart = container->notifier(currentOrderProvider);
    cart.addItemWithQty(kDosa, 2, 1, {});
    // The discount is set before the card is linked. The bill holds one discount, and linking a
    // full card must not replace what is already there.
    cart.setDiscount("", "percent", 10);
    // Typed with a space and without the leading 91, the number still finds the card stored under
    // 919876543210.
    attachTyping("98765 43210");
    EXPECT_EQ(order().loyaltyPhone, QString("919876543210"));
    EXPECT_EQ(order().discountType, QString("percent"));
}

}  // namespace

namespace {

TEST_F(PanelWidget, CardSchemeRowShowsKnownAcceptedSchemesAndTogglesThePick) {
    add(kDosa, 1);
    cart().setPaymentMethod("Card");
    // A payment area of its own, apart from the panel's, so that the test decides what data it
    // draws. It is never shown, so its chips are looked up with findChild and not with visible().
    PaymentArea area(container);
    PaymentAreaData data;
    data.cart = &order();
    const auto settings = container.read(settingsProvider);
    // The data holds a plain pointer; the local settings above keeps the object alive for all the
    // renders.
    data.settings = settings.get();
    data.total = 105;
    data.acceptedBrands = {"Visa", "Bogus", ""};
    area.render(data);
    // findChild also returns widgets that only wait for deletion. Unless those are removed now, an
    // old chip could answer for one that the new render left out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the row drawn before goes
    EXPECT_TRUE(area.findChild<QWidget *>(names::cardBrandChip("Visa")));
    EXPECT_FALSE(area.findChild<QWidget *>(names::cardBrandChip("Bogus")));

    auto *visa = area.findChild<QWidget *>(names::cardBrandChip("Visa"));
    QTest::mouseClick(visa, Qt::LeftButton);
    EXPECT_EQ(side(orderSideProvider).cardBrand, QString("Visa"));
    // The area draws what it is given and does not follow the stored pick, so the pick has to be
    // handed over before the next render. Only then does a tap on Visa count as a tap on the
    // picked scheme.
    data.pickedBrand = QString("Visa");
    area.render(data);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the row drawn before goes
    QTest::mouseClick(area.findChild<QWidget *>(names::cardBrandChip("Visa")), Qt::LeftButton);
    EXPECT_FALSE(side(orderSideProvider).cardBrand.has_value());  // a tap on the picked one clears it

    data.acceptedBrands = {"Visa"};  // one scheme: no row, the bill records it anyway
    area.render(data);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the row drawn before goes
    drainEvents();
    EXPECT_FALSE(area.findChild<QWidget *>(names::cardBrandChip("Visa")));
}

}  // namespace

namespace {

// The panel at the counter's height on a 1366x768 and a 1280x800 screen (the top bar above it):
// whatever the bill holds, every action and the TOTAL show whole; the lines keep room for five.
TEST_F(PanelWidget, AtATillsHeightTheActionsAndTotalStayInViewAndFiveLinesShow) {
    // The handlers do nothing, but they must be set: a button without one is hidden, and the check
    // for its place would fail.
    entries.openSplitBill = [](QWidget *, double) {};
    flows.sendKot = [](QWidget *) {};
    flows.quickBill = [](QWidget *, bool) {};
    flows.printBill = [](QWidget *, double) {};
    // Nine lines are more than the five that must fit, so the list has to scroll instead of
    // pushing the buttons out of the panel.
    for (int i = 0; i < 9; ++i) add(menuItem(QStringLiteral("item%1").arg(i), QStringLiteral("Item %1").arg(i), 99 + i));
    drainEvents();
    // Cash opens its input for the amount received, which takes height away from the lines and
    // makes the case harder.
    click(names::paymentChip("Cash"));
    // Both heights leave 57 pixels for the top bar: 768 - 57 = 711 and 800 - 57 = 743.
    for (const int height : {711, 743}) {
        window.resize(540, height);
        panel->resize(540, height);
        redraw();
        drainEvents();
        const QRect inside = panel->rect();
        for (const QString &name : {names::kPreBill, names::kSplit, names::kSendKot, names::kBillButton, names::kClear}) {
            QWidget *button = find(name);
            ASSERT_TRUE(button && button->isVisible()) << name.toStdString();
            // The button's rectangle is moved into the panel's coordinates. Being visible is not
            // enough, since Qt also calls a widget visible when it is cut off at the edge.
            const QRect at(button->mapTo(panel, QPoint(0, 0)), button->size());
            EXPECT_TRUE(inside.contains(at)) << name.toStdString() << " at " << height;
            EXPECT_GE(button->height(), 44) << name.toStdString();
        }
        QWidget *total = find(names::totalRow(QString::number(static_cast<int>(features::cashier::TotalKind::total))));
        ASSERT_TRUE(total);
        QWidget *totals = find(names::kTotals);
        // Measured against the totals block, so a TOTAL row cut off inside that block is noticed
        // even when the block itself fits the panel.
        const QRect totalAt(total->mapTo(totals, QPoint(0, 0)), total->size());
        EXPECT_TRUE(totals->rect().contains(totalAt)) << "TOTAL shows whole at " << height;
        auto *lines = find<QWidget>(names::line(0));
        ASSERT_TRUE(lines);
        // Two steps up from a line: its parent is the scrolled content, and the parent of that is
        // the viewport. Another widget put between them would make this measure the wrong one.
        QWidget *viewport = lines->parentWidget()->parentWidget();
        EXPECT_GE(viewport->height(), 5 * lines->height()) << "five lines at " << height;
        EXPECT_GE(find(names::linePlus(0))->height(), 44) << "steppers at touch size";
    }
}

}  // namespace

namespace {

// The first line of a bill, no payment chosen, at the till's panel sizes: every payment chip shows
// whole in the payment area, and a tap on one chooses that one.
TEST_F(PanelWidget, TheFirstLineShowsEveryPaymentChipWholeAtATillsSize) {
    flows.sendKot = [](QWidget *) {};
    flows.printBill = [](QWidget *, double) {};
    redraw();
    const struct {
        QSize panel;
        const char *till;
    } tills[] = {{QSize(546, 701), "1366x768"}, {QSize(512, 733), "1280x800"}};
    for (const auto &till : tills) {
        // Both sizes run in one test, so the bill of the first round must go. The second then
        // starts from the empty hint as well, with no payment method left over.
        container.notifier(currentOrderProvider).clearActiveSeat();
        window.resize(till.panel);
        panel->resize(till.panel);
        drainEvents();
        ASSERT_TRUE(visible(names::kEmptyHint));
        add(kDosa);
        drainEvents();
        auto *payment = find<QScrollArea>(names::kPaymentScroll);
        ASSERT_TRUE(payment && payment->isVisible()) << till.till;
        // The viewport is the part of the scroll area that can be seen; a chip outside it would
        // have to be scrolled to.
        const QRect shown = payment->viewport()->rect();
        for (const char *label : {"Cash", "Card", "Split"}) {
            auto *chip = find<QPushButton>(names::paymentChip(QString::fromLatin1(label)));
            ASSERT_TRUE(chip && chip->isVisible()) << label << " at " << till.till;
            // A chip may lie within the area and still be squashed by the layout; less than its
            // size hint would cut its label.
            EXPECT_GE(chip->height(), chip->sizeHint().height()) << label << " at " << till.till;
            const QRect at(chip->mapTo(payment->viewport(), QPoint(0, 0)), chip->size());
            EXPECT_TRUE(shown.contains(at)) << label << " whole at " << till.till;
        }
        QTest::mouseClick(find<QPushButton>(names::paymentChip("Card")), Qt::LeftButton);
        drainEvents();
        EXPECT_EQ(container.read(currentOrderProvider).paymentMethod, std::optional<QString>("Card")) << till.till;
        // With cash and its inputs under the chips the area still shows whole beside one line.
        QTest::mouseClick(find<QPushButton>(names::paymentChip("Cash")), Qt::LeftButton);
        drainEvents();
        ASSERT_TRUE(visible(names::kTenderedField)) << till.till;
        // A scroll bar whose maximum is 0 has nowhere to go, so the content fits the viewport in
        // full.
        EXPECT_EQ(payment->verticalScrollBar()->maximum(), 0) << "nothing scrolled away at " << till.till;
    }
}

}  // namespace
