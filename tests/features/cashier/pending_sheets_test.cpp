// The pending bills and settle sheets: their row texts, the settle across two tills on one
// in-process engine, and one headless pass over each sheet's main control.
#include "features/cashier/billing/billing_fixture.h"
#include "sheet_host.h"

#include "core/widgets/chips.h"
#include "core/widgets/price_text.h"
#include "core/widgets/snack_bar.h"
#include "features/cashier/billing/pending_actions.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/cashier/sheets/pending_bills_model.h"
#include "features/cashier/billing/pending_settle.h"
#include "features/cashier/sheets/settle_model.h"
#include "features/cashier/object_names.h"
#include "features/cashier/sheets/pending_bills_sheet.h"
#include "features/cashier/sheets/pending_settle_sheet.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/panel/bill_panel.h"
#include "features/cashier/panel/object_names.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/overlay_host.h"
#include "models/menu.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using namespace billing_testing;

// One booking as the replaced credit provider receives it, kept so that a test can count the
// bookings and read their note and amount.
struct CreditEntry {
    QString name, phone, note;
    double amount = 0;
};
using Credits = std::vector<CreditEntry>;

// The credit book, and the kitchen orders cancelled ("<order>/<by>").
std::vector<state::Override> creditBook(const std::shared_ptr<Credits> &credits,
                                        const std::shared_ptr<QStringList> &cancelled) {
    // Each lambda holds its own shared pointer, so the lists live as long as the overrides do, and
    // the fixture reads the same lists through its members.
    return {addCreditForCustomerProvider.overrideWithValue(
                AddCreditForCustomer([credits](QString name, QString phone, QString note, double amount) -> QCoro::Task<> {
                    credits->push_back({name, phone, note, amount});
                    co_return;
                })),
            features::dashboard::kitchenOrderCancelProvider.overrideWithValue(
                KitchenOrderCancel([cancelled](QString orderId, QString by, QString) -> QCoro::Task<utils::Result<>> {
                    cancelled->push_back(orderId + "/" + by);
                    co_return utils::Result<>();
                }))};
}

// The method "Pending" is what marks the bill as unpaid. Its shift "old-shift" differs from the
// one the fixture opens, so a settle that moves the bill shows up. The total is set directly and
// need not match the items.
Bill pendingBill(const QString &id, const QString &number, double total, std::vector<BillItem> items = {}) {
    Bill bill;
    bill.id = id;
    bill.billNumber = number;
    bill.total = total;
    bill.subtotal = total;
    bill.paymentMethod = QStringLiteral("Pending");
    bill.sessionId = QStringLiteral("old-shift");
    bill.dateTime = DateTime::local(2026, 3, 14, 9, 48);
    bill.items = std::move(items);
    return bill;
}

class PendingSheetsTest : public BillingWorld {
protected:
    PendingSheetsTest() : PendingSheetsTest(std::make_shared<Credits>(), std::make_shared<QStringList>()) {}
    // The overrides are needed to construct the base, before this class has any members, so both
    // lists arrive as parameters. creditBook copies the pointers first, and only then are they
    // moved into the members.
    PendingSheetsTest(std::shared_ptr<Credits> c, std::shared_ptr<QStringList> k,
                      std::vector<state::Override> extra = {})
        : BillingWorld(joined(creditBook(c, k), std::move(extra))), credits(std::move(c)), cancelled(std::move(k)) {
        openShift(shift("s9", "1"));
    }
    ~PendingSheetsTest() override {
        // The window goes first, while the container its widgets use still exists, and the work
        // this queues then gets to run before the base is torn down.
        sheets.closeWindow();
        settle();
    }
    static std::vector<state::Override> joined(std::vector<state::Override> a, std::vector<state::Override> b) {
        for (auto &o : b) a.push_back(std::move(o));
        return a;
    }
    // A pay-later bill on this device and in the cloud.
    Bill store(Bill bill) {
        run(BillRepository().save(bill));
        put("restaurants/u1/bills/" + bill.id, bill.toMap());
        // Without this a list that was already read would not show the new bill. It also makes an
        // open sheet follow the store.
        container.invalidate(pendingBillsProvider);
        return bill;
    }
    // Reads this device's copy. The name hides the base class's stored(), which takes a cloud
    // path, so a test here must write EngineWorld::stored() to look at the cloud copy.
    std::shared_ptr<Bill> stored(const QString &id) { return BillRepository().getById(id); }
    // Runs one settle to its end, as the settle sheet would. The choice takes the method and the
    // typed cash as functions, so they are asked for during the settle and not fixed beforehand.
    // The typed cash matters for Split, the name and phone for Credit.
    SettleDone settleAs(const QString &id, QString method, QString typed = {}, QString phone = {}) {
        SettleChoice choice;
        choice.method = [method] { return method; };
        choice.typedCash = [typed] { return typed; };
        choice.creditName = QStringLiteral("Ravi");
        choice.creditPhone = phone;
        return run(settlePendingBill(&container, id, choice));
    }
    void actAs(const QString &device) {
        // Both tills share one engine and one local store. Only this id tells them apart, so it
        // must be set before the action that is to belong to a till.
        deviceSession.id = device;
    }

    std::shared_ptr<Credits> credits;
    std::shared_ptr<QStringList> cancelled;
    SheetHost sheets;
};

TEST_F(PendingSheetsTest, AgesAndRowTexts) {
    const DateTime now = DateTime::local(2026, 3, 14, 12, 0);
    struct Age {
        int64_t seconds;
        const char *text;
    } ages[] = {{30, "now"}, {59 * 60, "59m ago"}, {60 * 60, "1h 0m ago"}, {125 * 60 + 59, "2h 5m ago"}};
    // Ages are cut down to whole minutes: 125 minutes and 59 seconds is 2h 5m, not 2h 6m. Below a
    // minute the text is "now", and hours appear from the 60th minute on.
    for (const Age &a : ages) EXPECT_EQ(ageText(now.addSeconds(-a.seconds), now), a.text) << a.seconds;

    BillItem tea = line("tea", 2, 10);
    tea.parcelQty = 3;
    Bill bill = pendingBill("b1", "ZRBW0007", 60, {tea, line("cake", 1, 50)});
    bill.tableNumber = 4;
    bill.seatNumber = 2;
    bill.dateTime = now.addSeconds(-12 * 60);
    // Two teas and one cake make 3 items. Counting the tea's parcelQty of 3 would give 7.
    EXPECT_EQ(pendingBillRow(bill, now).detail, "T4 S2 · 3 items · 12m ago") << "units without the set multiplier";
    // The seat number stays set, yet the next text has no "S2": a seat is shown only together with
    // its table.
    bill.tableNumber.reset();
    bill.items = {line("tea", 1, 10)};
    bill.dateTime = now;
    EXPECT_EQ(pendingBillRow(bill, now).detail, "1 item · now");
    // The total comes from the bill and not from its items, which by now add up to only 10.
    EXPECT_EQ(pendingBillRow(bill, now).total, PriceText::format(60));

    WaiterOrder primary = round("p1", 0, {kitchenLine("Tea", 1, 10), kitchenLine("Tea", 1, 10)});
    primary.status = OrderStatus::ready;
    primary.createdAt = now.addSeconds(-5 * 60);
    WaiterOrder child = round("p1-2", 2, {kitchenLine("Coffee", 2, 15), kitchenLine("Cake", 1, 50)});
    // The units are 1 + 1 from the first order and 2 + 1 from the added one, so 5 with 3 added,
    // and the money is 10 + 10 + 30 + 50 = 100. The names stop after three lines, so the cake is
    // left out, and equal names are not merged.
    const FiredParcelRowView row = firedParcelRow({primary, {child}}, now);
    EXPECT_EQ(row.names, "Tea, Tea, Coffee");
    EXPECT_EQ(row.detail, "5 items (+3 added) · ≈" + PriceText::format(100) + " · 5m ago");
    EXPECT_EQ(row.action, "READY · BILL");
    EXPECT_EQ(row.badge, "#P1");
    primary.items.clear();
    primary.status = OrderStatus::placed;
    // With no lines the names fall back to the count. With no added orders the "(+n added)" part
    // goes, and a status other than ready leaves the plain "BILL".
    const FiredParcelRowView bare = firedParcelRow({primary, {}}, now);
    EXPECT_EQ(bare.names, "0 items");
    EXPECT_EQ(bare.detail, "0 items · ≈" + PriceText::format(0) + " · 5m ago");
    EXPECT_EQ(bare.action, "BILL");
}

TEST_F(PendingSheetsTest, SettleMethodsAndTheCardPart) {
    RestaurantSettings india;
    india.customPaymentMethods = {QStringLiteral("Paytm")};
    // Default settings give the Indian list, and the restaurant's own methods come last. The call
    // below passes false and gets no "Credit".
    EXPECT_EQ(settleMethods(india, true), (QStringList{"Cash", "Card", "UPI", "Split", "Credit", "Paytm"}));
    RestaurantSettings uae;
    uae.country = QStringLiteral("AE");
    EXPECT_EQ(settleMethods(uae, false), (QStringList{"Cash", "Card", "Split"})) << "no UPI chip in the UAE";

    struct Case {
        const char *typed;
        double cash;
    } cases[] = {{"", 0}, {"abc", 0}, {"40", 40}, {"120.50", 120}, {"500", 120}};
    // The cash part is held within 0..total, so 500 against 120 counts as 120, and text that is no
    // number counts as 0. The card text shows what is left and so cannot go below zero.
    for (const Case &c : cases) EXPECT_DOUBLE_EQ(cashPartOf(c.typed, 120), c.cash) << c.typed;
    EXPECT_EQ(cardGetsText(120, ""), "Card gets " + PriceText::format(120));
    EXPECT_EQ(cardGetsText(120, "500"), "Card gets " + PriceText::format(0));
}

TEST_F(PendingSheetsTest, ACreditSettleIsSavedRestampedPushedAndBookedOnce) {
    store(pendingBill("b1", "ZRBW0007", 120));
    // Shows that the bill was listed to begin with. Otherwise the empty list at the end would
    // prove nothing.
    ASSERT_EQ(container.read(pendingBillsProvider).size(), 1u);
    const SettleDone done = settleAs("b1", "Credit", {}, "9876543210");
    ASSERT_EQ(done.outcome, SettleOutcome::settled);
    // The push to the cloud may still be under way when the settle returns, so queued work is
    // finished before either copy is read.
    settle();
    const auto bill = stored("b1");
    EXPECT_EQ(bill->paymentMethod, "Credit");
    EXPECT_EQ(bill->customerPhone, "9876543210");
    EXPECT_EQ(bill->sessionId, "s9") << "moved into the settling shift";
    EXPECT_EQ(bill->billNumber, "ZRBW0007");
    EXPECT_EQ(EngineWorld::stored("restaurants/u1/bills/b1")->value("paymentMethod"), "Credit") << "pushed";
    ASSERT_EQ(credits->size(), 1u);
    EXPECT_EQ(credits->front().note, "Bill #ZRBW0007 (pay later)");
    EXPECT_DOUBLE_EQ(credits->front().amount, 120);
    EXPECT_TRUE(container.read(pendingBillsProvider).empty());

    // The stored bill is no longer "Pending", so the second settle stops there: it reports
    // settledHere, and the credit book keeps its single entry.
    EXPECT_EQ(settleAs("b1", "Cash").outcome, SettleOutcome::settledHere);
    EXPECT_EQ(credits->size(), 1u) << "booked once";
}

TEST_F(PendingSheetsTest, ASecondTillSettlingTheSameBillIsRefused) {
    store(pendingBill("b1", "ZRBW0007", 120));
    actAs("till-B");
    // The claim is made under till-B's id and lands in the shared engine, while the local bill
    // still says "Pending". Till-A can therefore learn of it only through its own attempt to
    // claim.
    EXPECT_TRUE(run(FirebaseService::claimPendingSettle("b1", "Card")));  // the other till got there first
    actAs("till-A");
    EXPECT_EQ(settleAs("b1", "Credit", {}, "9876543210").outcome, SettleOutcome::settledElsewhere);
    EXPECT_EQ(stored("b1")->paymentMethod, "Pending") << "nothing written";
    EXPECT_TRUE(credits->empty());
    // A refused settle must drop its in-progress mark as well, or the bill would stay blocked on
    // this till.
    EXPECT_FALSE(isSettling("b1"));
}

TEST_F(PendingSheetsTest, AVoidedPendingBillLeavesTheList) {
    Bill walked = pendingBill("b1", "ZRBW0007", 120);
    // The link to a kitchen order is what gives the void something to cancel. The expected entry
    // holds that order's id and the person who voided the bill.
    walked.kitchenOrderId = QStringLiteral("wo-1");
    store(walked);
    ASSERT_EQ(container.read(pendingBillsProvider).size(), 1u);
    run(voidPendingBill(&container, "b1", "Asha", "Customer left"));
    settle();
    EXPECT_TRUE(stored("b1")->isCancelled);
    EXPECT_EQ(stored("b1")->cancelReason, "Customer left");
    EXPECT_EQ(*cancelled, QStringList{"wo-1/Asha"}) << "its kitchen order goes with it";
    EXPECT_TRUE(container.read(pendingBillsProvider).empty());
}

TEST_F(PendingSheetsTest, ASplitKeepsItsCashPartWithinTheTotal) {
    struct Case {
        const char *typed;
        double cash, card;
    } cases[] = {{"", 0, 120}, {"500", 120, 0}, {"45.5", 45.5, 74.5}};
    int n = 0;
    for (const Case &c : cases) {
        // Each case needs its own bill, since one that is settled cannot be settled again. The
        // counter goes up here, so the number on the next line uses the same value: b1 with
        // ZRBW0001.
        const QString id = QStringLiteral("b%1").arg(++n);
        store(pendingBill(id, QStringLiteral("ZRBW000%1").arg(n), 120));
        ASSERT_EQ(settleAs(id, "Split", c.typed).outcome, SettleOutcome::settled) << c.typed;
        // Cash and card always add up to the total of 120: 45.5 typed leaves 74.5 for the card,
        // and 500 is cut to 120 and leaves 0.
        EXPECT_DOUBLE_EQ(stored(id)->splitCash, c.cash) << c.typed;
        EXPECT_DOUBLE_EQ(stored(id)->splitCard, c.card) << c.typed;
    }
}

TEST_F(PendingSheetsTest, ThePendingSheetOpensTheSettleSheetWhichMarksTheBillPaid) {
    PendingBillsSheet::show(sheets.open(), container);
    settle();
    ASSERT_TRUE(sheets.find<QLabel>(names::kPendingEmpty));
    EXPECT_EQ(sheets.find<QLabel>(names::kPendingEmpty)->text(), "No pending bills — all settled");

    // The bill arrives while the sheet is already open, so the sheet has to replace its empty text
    // by itself.
    store(pendingBill("b1", "ZRBW0007", 120, {line("tea", 2, 60)}));
    settle();
    EXPECT_FALSE(sheets.find<QLabel>(names::kPendingEmpty));
    EXPECT_EQ(sheets.find<QLabel>(names::kPendingTotal)->text(), PriceText::format(120));
    sheets.click(names::kPendingSettle);
    auto *sheet = sheets.find<PendingSettleSheet>(names::kSettleSheet);
    ASSERT_TRUE(sheet);
    // The button's text follows the chosen method, so the method must be chosen before the button
    // is checked and clicked.
    sheet->chooseMethod(QStringLiteral("Card"));
    EXPECT_EQ(sheets.find<QAbstractButton>(names::kSettleMarkPaid)->text(), "MARK PAID · Card");
    sheets.click(names::kSettleMarkPaid);
    settle();
    EXPECT_EQ(stored("b1")->paymentMethod, "Card");
    EXPECT_EQ(sheets.snack(), "ZRBW0007 settled · Card");
    EXPECT_FALSE(sheets.find<PendingSettleSheet>(names::kSettleSheet)) << "closed on success";
    EXPECT_TRUE(sheets.find<QLabel>(names::kPendingEmpty)) << "the list follows";
}

TEST_F(PendingSheetsTest, ABillRowWaitsForAnEmptyCart) {
    store(pendingBill("b1", "ZRBW0007", 120, {line("tea", 2, 60)}));
    MenuItem cake;
    cake.id = QStringLiteral("cake");
    cake.name = QStringLiteral("cake");
    cake.price = 50;
    // One line in the cart is enough to block loading a bill, which would otherwise mix with the
    // order being entered.
    container.notifier(currentOrderProvider).addItemWithQty(cake, 1, 1, {});
    PendingBillsSheet::show(sheets.open(), container);
    settle();
    sheets.click(names::kPendingBill);
    EXPECT_EQ(sheets.snack(), "Finish or CLEAR the current bill first, then tap this order again.");
    EXPECT_TRUE(sheets.find<PendingBillsSheet>(names::kPendingBills)) << "the sheet stays";

    container.notifier(currentOrderProvider).clear();
    // The refusal is taken down first, so the text read after the next click belongs to that
    // click.
    sheets.window().findChild<SnackBarHost *>()->hideCurrent();
    sheets.click(names::kPendingBill);
    EXPECT_EQ(sheets.snack(), "ZRBW0007 loaded — add items if needed, then take payment.");
    // The cart now carries the pending bill's id, which ties the coming payment to that bill.
    EXPECT_EQ(container.read(orderSideProvider).settlingPendingBill, std::optional<QString>("b1"));
    EXPECT_FALSE(sheets.find<PendingBillsSheet>(names::kPendingBills));
}

// A till of 1366x768 under its top bar: the menu's place beside the bill panel, which holds a line
// and a SEND KOT; the pending bills open over it.
class SettleAtTheCounter : public PendingSheetsTest {
protected:
    SettleAtTheCounter()
        : PendingSheetsTest(std::make_shared<Credits>(), std::make_shared<QStringList>(),
                            {counterFlowsProvider.overrideWith([this](state::Ref &) { return flows; })}) {
        flows.sendKot = [this](QWidget *) { ++sends; };
        QWidget *window = sheets.open();
        // 701 is the screen's 768 less 67 for the top bar. The height matters because the message
        // and the panel's lower buttons compete for the same space.
        window->resize(1366, 701);
        auto *row = new QHBoxLayout(window);
        row->setContentsMargins(0, 0, 0, 0);
        // The stretch factors 6 and 4 with no margins share out the width as on the till, so the
        // panel's place against the message is realistic.
        row->addWidget(new QLabel(QStringLiteral("menu grid"), window), 6);
        row->addWidget(new BillPanel(PanelHost::Wide, container, window), 4);
        MenuItem tea;
        tea.id = QStringLiteral("tea");
        tea.name = QStringLiteral("Tea");
        tea.price = 20;
        container.notifier(currentOrderProvider).addItemWithQty(tea, 1, 1, {});
        settle();
    }
    // The widget a tap at the middle of `w` reaches.
    QWidget *tapped(QWidget *w) {
        // childAt() takes window coordinates and returns the deepest widget at that point, or null
        // when there is none.
        return sheets.window().childAt(w->mapTo(&sheets.window(), w->rect().center()));
    }
    bool reaches(QWidget *w) {
        QWidget *hit = tapped(w);
        // A hit on a child, such as a label inside the button, counts as a hit on the button.
        return hit && (hit == w || w->isAncestorOf(hit));
    }

    CounterFlows flows;
    int sends = 0;
};

// The settled bill's message stays until a person closes it; while it stands the panel's buttons
// stay uncovered and take taps.
TEST_F(SettleAtTheCounter, TheSettledMessageStaysClearOfThePanelsButtonsUntilDismissed) {
    store(pendingBill("b2", "ZRBW0002", 120, {line("tea", 2, 60)}));
    PendingBillsSheet::show(&sheets.window(), container);
    settle();
    sheets.click(names::kPendingSettle);
    auto *sheet = sheets.find<PendingSettleSheet>(names::kSettleSheet);
    ASSERT_TRUE(sheet);
    sheet->chooseMethod(QStringLiteral("Split"));
    sheets.click(names::kSettleMarkPaid);
    settle();
    ASSERT_EQ(sheets.snack(), "ZRBW0002 settled · Split");
    SnackBarHost *host = sheets.window().findChild<SnackBarHost *>();
    EXPECT_TRUE(host->bar()->actionButton()->isVisible());
    EXPECT_EQ(host->bar()->actionButton()->text(), "PAID SLIP");

    // The person closes the pending list with a tap beside it; the message comes down with it.
    QTest::mouseClick(OverlayHost::of(&sheets.window())->top(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    ASSERT_FALSE(sheets.find<PendingBillsSheet>(names::kPendingBills));
    // Eight minutes on the test clock, far longer than a message that hides by itself would stay.
    advance(8 * 60 * 1000);
    ASSERT_EQ(sheets.snack(), "ZRBW0002 settled · Split") << "kept until dismissed";
    // This is in the coordinates of the bar's parent, while the buttons below are mapped to the
    // window. The two compare directly because the message host lies over the window from its top
    // left corner.
    const QRect bar = host->bar()->geometry();
    for (const QString &name : {features::cashier::names::kPreBill, features::cashier::names::kSendKot,
                                features::cashier::names::paymentChip("Cash")}) {
        QWidget *button = sheets.find(name);
        ASSERT_TRUE(button) << name.toStdString();
        // Both checks are needed: the first rules out any overlap with the bar, even at an edge,
        // and the second rules out any other widget lying over the button's middle.
        EXPECT_FALSE(bar.intersects(QRect(button->mapTo(&sheets.window(), QPoint()), button->size())))
            << name.toStdString();
        EXPECT_TRUE(reaches(button)) << name.toStdString();
    }
    QWidget *sendKot = sheets.find(features::cashier::names::kSendKot);
    // mouseClick() hands the event straight to the widget it is given, even one that is covered.
    // That a real tap would arrive is shown by reaches(), which is why it is checked first, here
    // and for the close button.
    QTest::mouseClick(sendKot, Qt::LeftButton, {}, sendKot->rect().center());
    settle();
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(sheets.snack(), "ZRBW0002 settled · Split");

    ASSERT_TRUE(reaches(host->bar()->closeButton()));
    QTest::mouseClick(host->bar()->closeButton(), Qt::LeftButton);
    EXPECT_EQ(sheets.snack(), QString()) << "closed by the person";
}

}  // namespace
