// Headless smoke tests of the delivery desk's screens as the counter uses them: the orders sheet
// (both views, a handler's detail and its cash verification), the accept sheet with the reject
// reason, the rider sheet and the pickup pay sheet. The order writes are fakes that record.
#include "features/dayclose/cash_session_providers.h"
#include "features/delivery/accept_sheet.h"
#include "features/delivery/assign_sheet.h"
#include "features/delivery/delivery_orders_sheet.h"
#include "features/delivery/delivery_providers.h"
#include "features/delivery/delivery_services.h"
#include "features/delivery/object_names.h"
#include "features/delivery/pickup_pay_sheet.h"
#include "features/delivery/widgets/order_row.h"
#include "features/staff/staff_providers.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/order/waiter_order_service.h"
#include "core/utils/clock.h"

#include "core/state/provider_container.h"
#include "core/widgets/route.h"
#include "support/local_boxes.h"
#include "support/screen_harness.h"
#include "support/sheet_answer.h"
#include "tests/features/delivery/delivery_orders.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace features::delivery;
using delivery_testing::raviDelivery;
using testing_support::ScreenHarness;
using testing_support::openSheet;

namespace {

// Both lists live in the container, so each new container starts with them empty. The overrides in
// start() watch them, and setting one reruns its providers, which then hand the open sheet a fresh
// stream. That is how a test plays the part of another till or of the cloud.
inline const auto testWaiting = state::StateProvider<Orders>("testWaiting", [](state::Ref &) { return Orders(); });
inline const auto testDay = state::StateProvider<Orders>("testDay", [](state::Ref &) { return Orders(); });

// The delivery counts for Arjun under rider-a, so a test that needs a second handler must
// overwrite both the id and the name. Method and collected amount are what the handler's figures
// are added up from: "Cash" with 500 shows as "Cash ₹500".
WaiterOrder delivered(const char *id, const char *number, const char *method, double collected) {
    WaiterOrder o = raviDelivery(id, number, OrderStatus::delivered, 60);
    o.deliveredAt = delivery_testing::todayMinutesAgo(10);
    o.paymentMethod = QString::fromLatin1(method);
    o.collectedAmount = collected;
    o.assignedDeliveryBoyId = QStringLiteral("rider-a");
    o.assignedDeliveryBoyName = QStringLiteral("Arjun");
    return o;
}

StaffMember riderNamed(const char *id, const char *name) {
    StaffMember s;
    s.id = QString::fromLatin1(id);
    s.name = QString::fromLatin1(name);
    s.role = StaffRole::deliveryBoy;
    return s;
}

// What the fake order writes were asked.
struct Calls {
    QStringList log;
    // This is read when a write answers, not when the fakes are built, so a test can switch it
    // between two clicks on the same open sheet.
    bool fail = false;
};

// The fakes keep the pointer, so the Calls must outlive their use. Captures live in the lambda
// object and not in the coroutine frame; none of these bodies awaits anything, so they are read
// before the call returns. With a co_await added, the lambda would have to outlive the suspended
// task.
DeliveryOrderCalls recording(Calls *calls) {
    const auto answer = [calls] {
        return calls->fail ? utils::Result<>(utils::Failure{QStringLiteral("offline"), QStringLiteral("test")})
                           : utils::Result<>();
    };
    DeliveryOrderCalls c;
    c.accept = [calls, answer](QString id, int64_t eta) -> QCoro::Task<utils::Result<>> {
        // The call is logged before the answer is chosen, here and in the other fakes, so a write
        // that fails leaves an entry too. Tests that compare the whole log have to clear it after
        // a failed run.
        calls->log << QStringLiteral("accept %1 %2").arg(id).arg(eta);
        co_return answer();
    };
    c.reject = [calls, answer](QString id, QString by, QString reason) -> QCoro::Task<utils::Result<>> {
        calls->log << QStringLiteral("reject %1 %2: %3").arg(id, by, reason);
        co_return answer();
    };
    c.assignRider = [calls, answer](QString id, std::optional<QString> rider,
                                    std::optional<QString> name) -> QCoro::Task<utils::Result<>> {
        // A missing rider or name is logged as "-", so clearing the rider of o1 would read "assign
        // o1 - -".
        calls->log << QStringLiteral("assign %1 %2 %3").arg(id, rider.value_or("-"), name.value_or("-"));
        co_return answer();
    };
    c.setCollectionVerified = [calls, answer](QString id, bool verified) -> QCoro::Task<utils::Result<>> {
        calls->log << QStringLiteral("verify %1 %2").arg(id).arg(verified);
        co_return answer();
    };
    return c;
}

class DeskScreens : public ::testing::Test {
protected:
    // Sets up the window and the container, then the day; call it before opening any sheet. The
    // window is shown first because Qt reports a child as visible only when its window is. A
    // second call replaces the container, so a sheet opened on the earlier one must be closed by
    // then.
    void start(Orders day) {
        harness.window().show();
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            deliveryBookProvider.overrideWith([](state::Ref &ref) {
                // The book is worked out by the real deliveryBookOf from the same list that feeds
                // the active orders, so the handler figures in the tests are computed and the two
                // views cannot disagree about the day.
                return state::Stream<DeliveryBookView>::value(deliveryBookOf(ref.watch(testDay)));
            }),
            awaitingDeliveryAcceptanceProvider.overrideWith(
                [](state::Ref &ref) { return state::Stream<Orders>::value(ref.watch(testWaiting)); }),
            features::waiter::activeOrdersStreamProvider.overrideWith(
                [](state::Ref &ref) { return state::Stream<Orders>::value(ref.watch(testDay)); }),
            features::dayclose::businessDayStartProvider.overrideWith(
                [](state::Ref &) { return state::Stream<std::optional<DateTime>>::value(std::nullopt); }),
            features::staff::staffListProvider.overrideWith([](state::Ref &) {
                return state::Stream<std::vector<StaffMember>>::value(
                    {riderNamed("rider-a", "Arjun"), riderNamed("rider-b", "Bilal")});
            }),
            deliveryOrderCallsProvider.overrideWith([this](state::Ref &) { return recording(&calls); }),
            deliveryDeskServicesProvider.overrideWith([this](state::Ref &) {
                DeliveryDeskServices s;
                s.printKitchenTicket = [this](WaiterOrder o) {
                    // The id tells which order was printed, and the number tells how it read at
                    // the moment of printing, which matters when the number arrives late.
                    tickets << o.id;
                    ticketNumbers << o.displayOrderNumber();
                };
                return s;
            }),
        });
        container->notifier(testDay).setState(std::move(day));
    }
    // The business day's orders as the stream sends them next.
    void setDay(Orders day) {
        // Unlike start(), this settles afterwards, because a sheet may already be open and has to
        // take in the new day before the next check.
        container->notifier(testDay).setState(std::move(day));
        ScreenHarness::settle();
    }
    void setWaiting(Orders waiting) {
        container->notifier(testWaiting).setState(std::move(waiting));
        ScreenHarness::settle();
    }
    QWidget *from() { return &harness.window(); }
    // setText replaces the whole text at once, needs no focus and does not go through a validator,
    // so it suits searches and amounts but not checks of single keys. The ASSERT leaves only this
    // helper, and the calling test carries on after it.
    void type(const QString &name, const QString &text) {
        auto *field = harness.find<QLineEdit>(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        field->setText(text);
        ScreenHarness::settle();
    }
    // The texts of the labels under the control `name`.
    QStringList textsUnder(const QString &name) {
        // A control that is not found gives an empty list. Labels hidden within the control are
        // left out, so texts of a state that is not showing cannot satisfy a check.
        QStringList texts;
        if (QWidget *w = harness.find(name))
            for (QLabel *label : w->findChildren<QLabel *>())
                if (label->isVisibleTo(w)) texts << label->text();
        return texts;
    }
    // False means either absent or hidden. A widget scrolled out of view still counts as shown,
    // since Qt's isVisible does not look at scrolling.
    bool shown(const QString &name) {
        QWidget *w = harness.find(name);
        return w && w->isVisible();
    }

    // Members are built in this order and destroyed in reverse, so the boxes are there before the
    // window and the container and go after them.
    testing_support::LocalBoxes boxes;
    ScreenHarness harness;
    std::unique_ptr<state::ProviderContainer> container;
    Calls calls;
    // Filled together with ticketNumbers, one entry in each per print, so the same index in both
    // lists means the same ticket.
    QStringList tickets;
    QStringList ticketNumbers;
};

}  // namespace

TEST_F(DeskScreens, OrdersSheetHandlersDetailVerifyAndBack) {
    // Only d1 and d2 are delivered. The placed o1 has no part in Arjun's row, which therefore
    // counts 2 deliveries, and of their amounts only the 500 in cash is left to verify.
    start({delivered("d1", "31", "Cash", 500), delivered("d2", "32", "Card", 300), raviDelivery("o1", "40", OrderStatus::placed, 5)});
    auto closed = openSheet(showDeliveryOrdersSheet(from(), *container));

    const QString row = names::handlerRow(QStringLiteral("rider-a"));
    ASSERT_TRUE(shown(row));
    EXPECT_TRUE(textsUnder(row).join('|').contains(QStringLiteral("2 deliveries · Cash ₹500 · Card ₹300")))
        << textsUnder(row).join('|').toStdString();
    EXPECT_TRUE(textsUnder(row).join('|').contains(QStringLiteral("₹500 cash to verify")));

    harness.click(row);
    auto *verify = harness.find<QAbstractButton>(names::kOrdersVerify);
    ASSERT_NE(verify, nullptr);
    EXPECT_TRUE(verify->isVisible());
    EXPECT_TRUE(verify->isEnabled());
    EXPECT_TRUE(shown(names::deliveryRow(QStringLiteral("d1"))));
    EXPECT_TRUE(shown(names::deliveryRow(QStringLiteral("d2"))));

    // Cancel first: nothing written.
    harness.click(names::kOrdersVerify);
    EXPECT_EQ(harness.text(QStringLiteral("confirmDialog.message")),
              QStringLiteral("Confirm you received ₹500 cash from Arjun (1 order(s))."));
    harness.click(QStringLiteral("confirmDialog.cancel"));
    EXPECT_TRUE(calls.log.isEmpty());

    // A failed write says how many failed; a good run says who was verified. Card orders stay.
    calls.fail = true;
    // The fake writes never change testDay, so d1 stays unverified after each run and the same
    // button can be tried again: cancelled, failed and then successful.
    harness.click(names::kOrdersVerify);
    harness.click(QStringLiteral("confirmDialog.confirm"));
    EXPECT_EQ(harness.snackText(), QStringLiteral("Could not verify 1 order — try again."));
    // The failure message is taken down first, so that the text read after the next run is the one
    // that run produced.
    harness.window().findChild<SnackBarHost *>()->hideCurrent();
    calls.fail = false;
    calls.log.clear();
    harness.click(names::kOrdersVerify);
    harness.click(QStringLiteral("confirmDialog.confirm"));
    // One entry for two delivered orders: d2 was paid by card and gets no write. The trailing 1 is
    // the bool true as QString::arg prints it.
    EXPECT_EQ(calls.log, QStringList{QStringLiteral("verify d1 1")});
    EXPECT_EQ(harness.snackText(), QStringLiteral("Cash verified for Arjun"));

    harness.click(names::kOrdersBack);
    EXPECT_TRUE(shown(row));
    // Back leads from the detail to the list of handlers inside the same sheet, so the sheet has
    // not answered yet.
    EXPECT_FALSE(closed->done);
}

// A handler's row is set in place: while another delivery lands, the focused row stays the same
// row, with its focus, and shows the new figures; a handler who goes takes only his row.
TEST_F(DeskScreens, AHandlersRowKeepsItsFocusWhileTheDayChanges) {
    WaiterOrder bilal = delivered("d3", "33", "Cash", 200);
    bilal.assignedDeliveryBoyId = QStringLiteral("rider-b");
    bilal.assignedDeliveryBoyName = QStringLiteral("Bilal");
    start({delivered("d1", "31", "Cash", 500), bilal});
    auto closed = openSheet(showDeliveryOrdersSheet(from(), *container));
    const QString arjun = names::handlerRow(QStringLiteral("rider-a"));
    QWidget *row = harness.find(arjun);
    ASSERT_TRUE(row && row->isVisible());
    // Qt gives a widget the focus only in the active window; otherwise setFocus is merely
    // remembered and hasFocus stays false. The test activates the window itself, as a headless run
    // may have nothing else that does.
    QApplication::setActiveWindow(&harness.window());
    row->setFocus();
    ScreenHarness::settle();
    ASSERT_TRUE(row->hasFocus());

    setDay({delivered("d1", "31", "Cash", 500), delivered("d2", "32", "Card", 300), bilal});
    // The pointers are compared, not the texts: a rebuilt row could show the right figures and
    // still have dropped the focus of whoever was using the keyboard.
    EXPECT_EQ(harness.find(arjun), row) << "the row was made again";
    EXPECT_TRUE(row->hasFocus());
    EXPECT_TRUE(textsUnder(arjun).join('|').contains(QStringLiteral("2 deliveries · Cash ₹500 · Card ₹300")))
        << textsUnder(arjun).join('|').toStdString();

    setDay({delivered("d1", "31", "Cash", 500), delivered("d2", "32", "Card", 300)});
    EXPECT_EQ(harness.find(arjun), row);
    EXPECT_TRUE(row->hasFocus());
    // This asks for no row at all, which is stricter than shown(), since that would also be false
    // for a row that was only hidden.
    EXPECT_EQ(harness.find(names::handlerRow(QStringLiteral("rider-b"))), nullptr);
    EXPECT_FALSE(closed->done);
}

TEST_F(DeskScreens, OrdersSheetAllOrdersFiltersSearchAndEmptyTexts) {
    WaiterOrder pickup = raviDelivery("p1", "41", OrderStatus::ready, 10);
    pickup.isPickup = true;
    pickup.customerName = QStringLiteral("Meera");
    start({raviDelivery("o1", "40", OrderStatus::placed, 5), pickup, delivered("d1", "31", "Cash", 500)});
    openSheet(showDeliveryOrdersSheet(from(), *container));

    auto *toggle = harness.find(names::kOrdersToggle);
    ASSERT_NE(toggle, nullptr);
    // findChildren lists the buttons in child order, and the one at index 1 switches to all
    // orders. It is clicked directly and not through the harness, so the test settles by itself.
    toggle->findChildren<QAbstractButton *>().value(1)->click();
    ScreenHarness::settle();

    // The ids are tried in a fixed order, so the result says which rows are showing and nothing
    // about their order on the screen.
    const auto rowsShown = [this] {
        QStringList ids;
        for (const char *id : {"o1", "p1", "d1"})
            if (shown(names::deliveryRow(QString::fromLatin1(id)))) ids << QString::fromLatin1(id);
        return ids;
    };
    EXPECT_EQ(rowsShown(), (QStringList{"o1", "p1", "d1"}));

    type(names::kOrdersSearch, QStringLiteral("MEERA"));
    EXPECT_EQ(rowsShown(), QStringList{"p1"});
    // Blanks alone count as no search, so all three rows return. The field keeps them during the
    // filter cases below, where they must not narrow the rows either.
    type(names::kOrdersSearch, QStringLiteral("   "));
    EXPECT_EQ(rowsShown().size(), 3);

    // The empty text is given only where no row is expected, and it is checked only then. Filter 1
    // keeps the placed o1 and the ready p1 but not the delivered d1, while filter 4 keeps just the
    // pickup.
    struct Case {
        int filter;
        QStringList rows;
        QString empty;
    } cases[] = {
        {1, {"o1", "p1"}, {}},
        {2, {}, QStringLiteral("No active deliveries")},
        {3, {"d1"}, {}},
        {4, {"p1"}, {}},
    };
    for (const Case &c : cases) {
        harness.click(names::ordersFilter(c.filter));
        EXPECT_EQ(rowsShown(), c.rows) << c.filter;
        if (!c.empty.isEmpty()) {
            EXPECT_TRUE(shown(names::kOrdersEmpty)) << c.filter;
            EXPECT_EQ(harness.text(names::kOrdersEmpty), c.empty);
        }
    }
}

TEST_F(DeskScreens, OrdersSheetWithNothingDeliveredSaysSo) {
    // The day holds an open order, so the text has to depend on what was delivered and not on the
    // day being empty. The check below matches a whole label, because QStringList::contains
    // compares entire entries.
    start({raviDelivery("o1", "40", OrderStatus::placed, 5)});
    openSheet(showDeliveryOrdersSheet(from(), *container));
    EXPECT_TRUE(textsUnder(names::kOrdersSheet).contains(QStringLiteral("No deliveries completed today")));
}

TEST_F(DeskScreens, AcceptSheetAcceptsPrintsOnceAndAnswersTrue) {
    const WaiterOrder web = raviDelivery("w1", "41", OrderStatus::awaitingAcceptance, 2);
    start({web});
    // The order must be waiting before its sheet opens, because the sheet closes itself once its
    // order is no longer among the waiting ones.
    setWaiting({web});
    auto answer = openSheet(showDeliveryAcceptSheet(from(), *container, web));
    EXPECT_EQ(harness.text(names::kAcceptNumber), QStringLiteral("#41"));

    // A failed accept keeps the sheet with its message.
    calls.fail = true;
    harness.click(names::kAcceptAccept);
    EXPECT_EQ(harness.snackText(), QStringLiteral("Could not accept — check your connection"));
    EXPECT_FALSE(answer->done);
    EXPECT_TRUE(tickets.isEmpty());

    calls.fail = false;
    harness.click(names::acceptEta(45));
    harness.click(names::kAcceptAccept);
    ASSERT_TRUE(answer->done);
    EXPECT_EQ(answer->value, std::optional<bool>(true));
    // The failed attempt was logged as well, so only the last entry is compared. The ticket list
    // is compared whole, which shows that both attempts together printed once.
    EXPECT_EQ(calls.log.last(), QStringLiteral("accept w1 45"));
    EXPECT_EQ(tickets, QStringList{"w1"});
}

TEST_F(DeskScreens, AcceptSheetRejectsWithAReasonAndClosesWhenTakenElsewhere) {
    const WaiterOrder web = raviDelivery("w1", "41", OrderStatus::awaitingAcceptance, 2);
    const WaiterOrder next = raviDelivery("w2", "42", OrderStatus::awaitingAcceptance, 1);
    start({web, next});
    setWaiting({web, next});

    auto rejected = openSheet(showDeliveryAcceptSheet(from(), *container, web));
    harness.click(names::kAcceptReject);
    auto *confirm = harness.find<QAbstractButton>(names::kRejectConfirm);
    ASSERT_NE(confirm, nullptr);
    EXPECT_FALSE(confirm->isEnabled()) << "no reason picked yet";
    harness.click(names::kRejectOther);
    type(names::kRejectText, QStringLiteral("Heavy rain"));
    harness.click(names::kRejectConfirm);
    ASSERT_TRUE(rejected->done);
    // The answer has three outcomes: true for accepted, false for rejected, and no value when the
    // sheet closed without a decision here, as happens with the second order below.
    EXPECT_EQ(rejected->value, std::optional<bool>(false));
    ASSERT_EQ(calls.log.size(), 1);
    // Start and end are checked apart because the part between them, who rejected the order, is
    // not fixed by this test.
    EXPECT_TRUE(calls.log[0].startsWith(QStringLiteral("reject w1 "))) << calls.log[0].toStdString();
    EXPECT_TRUE(calls.log[0].endsWith(QStringLiteral(": Heavy rain")));

    // Another till accepts the next order while its sheet is open here: the sheet closes itself.
    auto other = openSheet(showDeliveryAcceptSheet(from(), *container, next));
    EXPECT_FALSE(other->done);
    // The sheet must notice that w2 left the waiting list. The log still holds just the earlier
    // rejection afterwards, so closing this way writes nothing.
    setWaiting({});
    EXPECT_TRUE(other->done);
    EXPECT_EQ(other->value, std::nullopt);
    EXPECT_EQ(calls.log.size(), 1);
}

TEST_F(DeskScreens, AssignSheetListsRidersAndAssignsTheTappedOne) {
    WaiterOrder out = raviDelivery("o1", "40", OrderStatus::ready, 5);
    start({out});
    openSheet(showDeliveryAssignSheet(from(), *container, out));
    EXPECT_TRUE(shown(names::assignRider(QStringLiteral("rider-a"))));
    EXPECT_TRUE(shown(names::assignRider(QStringLiteral("rider-b"))));
    EXPECT_FALSE(shown(names::kAssignUnassign)) << "nobody holds it yet";
    harness.click(names::assignRider(QStringLiteral("rider-b")));
    // The rider's name is written along with the id, and it comes from the staff list set up in
    // start().
    EXPECT_EQ(calls.log, QStringList{QStringLiteral("assign o1 rider-b Bilal")});
    EXPECT_FALSE(shown(names::kAssignSheet));
}

TEST_F(DeskScreens, PickupPaySheetSplitClampsTheCashAndTheCardTakesTheRest) {
    WaiterOrder pickup = raviDelivery("p1", "41", OrderStatus::ready, 10);
    pickup.isPickup = true;
    start({pickup});
    auto paid = openSheet(showPickupPaySheet(from(), pickup, 550, true));
    EXPECT_TRUE(shown(names::pickupPayMethod(QStringLiteral("Cash"))));
    harness.click(names::kPickupPaySplit);
    type(names::kPickupPayCash, QStringLiteral("200"));
    EXPECT_TRUE(harness.text(names::kPickupPayCardPart).endsWith(QStringLiteral("350"))) << harness.text(names::kPickupPayCardPart).toStdString();
    // Of the 550 due, 200 in cash leaves 350 for the card. Typing 900 exceeds the total, so the
    // cash is held at 550 and the card part falls to 0; the saved choice then carries 550, not the
    // 900 typed.
    type(names::kPickupPayCash, QStringLiteral("900"));
    EXPECT_TRUE(harness.text(names::kPickupPayCardPart).endsWith(QStringLiteral("0")));
    harness.click(names::kPickupPaySave);
    ASSERT_TRUE(paid->done);
    EXPECT_EQ(paid->value, std::optional<PaymentChoice>(PaymentChoice{550, QStringLiteral("Split")}));
}

TEST_F(DeskScreens, OrderRowsOfEachKindShowTheirNumber) {
    WaiterOrder pickup = raviDelivery("p1", "41", OrderStatus::ready, 10);
    pickup.isPickup = true;
    WaiterOrder self = raviDelivery("s1", "43", OrderStatus::outForDelivery, 20);
    self.selfHandled = true;
    const Orders kinds{raviDelivery("w1", "40", OrderStatus::awaitingAcceptance, 1), pickup, self,
                       delivered("d1", "31", "Cash", 500)};
    start(kinds);
    for (const WaiterOrder &o : kinds) {
        auto *row = harness.show(new OrderRow(o, *container));
        EXPECT_EQ(row->objectName(), names::deliveryRow(o.id));
        EXPECT_TRUE(textsUnder(row->objectName()).contains(QStringLiteral("#") + o.displayOrderNumber()))
            << o.id.toStdString() << ": " << textsUnder(row->objectName()).join('|').toStdString();
        // Each row is removed before the next one is shown, so the window does not fill up with
        // rows from earlier rounds.
        delete row;
    }
}

// The custom time is typed key by key: the field shows at once with its hint and unit, holds the
// focus, takes only digits, and the button follows every key.
TEST_F(DeskScreens, AcceptSheetCustomMinutesAreTypedKeyByKey) {
    const WaiterOrder web = raviDelivery("w1", "41", OrderStatus::awaitingAcceptance, 2);
    start({web});
    setWaiting({web});
    auto answer = openSheet(showDeliveryAcceptSheet(from(), *container, web));
    QApplication::setActiveWindow(&harness.window());
    EXPECT_FALSE(shown(names::kAcceptCustomEta));
    auto *accept = harness.find<QAbstractButton>(names::kAcceptAccept);
    ASSERT_NE(accept, nullptr);

    harness.click(names::kAcceptCustom);
    auto *field = harness.find<QLineEdit>(names::kAcceptCustomEta);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->placeholderText(), QStringLiteral("e.g. 40"));
    EXPECT_TRUE(shown(names::kAcceptCustomSuffix));
    EXPECT_EQ(harness.text(names::kAcceptCustomSuffix), QStringLiteral("min"));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(accept->text(), QStringLiteral("ACCEPT"));
    EXPECT_FALSE(accept->isEnabled()) << "nothing typed yet";

    // Each entry gives what must hold after its key, and the keys build on one another. 'x' and
    // '.' leave the text alone. The digit 1 after 60 makes 601, which is typed but disables the
    // button; after a backspace, 0 makes 600, which is accepted. A lone 0 is refused like an empty
    // field.
    struct Key {
        char key;
        QString field;
        QString button;
        bool enabled;
    } keys[] = {
        {'4', "4", "ACCEPT · 4 MIN", true},     {'x', "4", "ACCEPT · 4 MIN", true},
        {'0', "40", "ACCEPT · 40 MIN", true},   {'.', "40", "ACCEPT · 40 MIN", true},
        {'\b', "4", "ACCEPT · 4 MIN", true},    {'\b', "", "ACCEPT", false},
        {'0', "0", "ACCEPT", false},            {'\b', "", "ACCEPT", false},
        {'6', "6", "ACCEPT · 6 MIN", true},     {'0', "60", "ACCEPT · 60 MIN", true},
        {'1', "601", "ACCEPT", false},          {'\b', "60", "ACCEPT · 60 MIN", true},
        {'0', "600", "ACCEPT · 600 MIN", true},
    };
    for (const Key &k : keys) {
        if (k.key == '\b')
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        else
            QTest::keyClicks(QApplication::focusWidget(), QString(QLatin1Char(k.key)));
        ScreenHarness::settle();
        EXPECT_EQ(field->text(), k.field) << k.key;
        EXPECT_EQ(accept->text(), k.button) << k.key;
        EXPECT_EQ(accept->isEnabled(), k.enabled) << k.key;
    }

    // A minute chip turns custom off: the typed text no longer counts and the field goes.
    harness.click(names::acceptEta(45));
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(accept->text(), QStringLiteral("ACCEPT · 45 MIN"));
    harness.click(names::kAcceptCustom);
    EXPECT_TRUE(field->isVisible());
    // The hidden field kept its text, so choosing custom again brings back the 600 without typing.
    EXPECT_EQ(accept->text(), QStringLiteral("ACCEPT · 600 MIN"));
    harness.click(names::kAcceptAccept);
    ASSERT_TRUE(answer->done);
    EXPECT_EQ(calls.log.last(), QStringLiteral("accept w1 600"));
}

// A web order lands before the cloud numbers it. The sheet shows the number as it stands, and an
// accept tapped before the number comes waits for it, so the ticket carries the number the rider,
// the board and the customer see.
TEST_F(DeskScreens, AcceptSheetShowsAndPrintsTheNumberAsItStands) {
    // Time now moves only when the test advances it, which makes the wait for a number exact. It
    // starts at the present so the orders' ages stay sensible.
    ScopedManualClock clock(DateTime::now().microsecondsSinceEpoch());
    WaiterOrder first = raviDelivery("WO-1766812345678", "", OrderStatus::awaitingAcceptance, 2);
    // The reset leaves the order with no number at all, which is not the same as the empty one
    // passed to the helper. The display then falls back on the last four digits of the id, here
    // 5678.
    first.orderNumber.reset();
    WaiterOrder second = raviDelivery("WO-1766812349999", "", OrderStatus::awaitingAcceptance, 1);
    second.orderNumber.reset();
    WaiterOrder third = raviDelivery("WO-1766812347777", "", OrderStatus::awaitingAcceptance, 1);
    third.orderNumber.reset();
    const auto numbered = [](WaiterOrder o, const char *number) {
        o.orderNumber = QString::fromLatin1(number);
        return o;
    };
    start({first, second, third});
    setWaiting({first, second, third});

    // Accepted after its number arrived.
    auto one = openSheet(showDeliveryAcceptSheet(from(), *container, first));
    EXPECT_EQ(harness.text(names::kAcceptNumber), QStringLiteral("#5678"));
    // Only the waiting list gets the number; the day and the order passed to the sheet stay
    // without one. The sheet must therefore follow the waiting stream, and the ticket must print
    // what that stream says.
    setWaiting({numbered(first, "0001"), second, third});
    EXPECT_EQ(harness.text(names::kAcceptNumber), QStringLiteral("#0001"));
    harness.click(names::kAcceptAccept);
    ASSERT_TRUE(one->done);
    EXPECT_EQ(ticketNumbers, QStringList{QStringLiteral("0001")});

    // Accepted before: the accept waits for the number, then goes with it.
    setWaiting({second, third});
    auto two = openSheet(showDeliveryAcceptSheet(from(), *container, second));
    harness.click(names::kAcceptAccept);
    EXPECT_FALSE(two->done);
    EXPECT_EQ(calls.log.size(), 1) << "the order still waits here until it has its number";
    // The arrival of the number finishes the accept without a second tap. No time was picked on
    // this sheet, so 30 minutes goes with it.
    setWaiting({numbered(second, "0002"), third});
    ASSERT_TRUE(two->done);
    EXPECT_EQ(calls.log.last(), QStringLiteral("accept WO-1766812349999 30"));
    EXPECT_EQ(ticketNumbers.last(), QStringLiteral("0002"));

    // No number within the order number wait: accepted as it stands.
    setWaiting({third});
    auto three = openSheet(showDeliveryAcceptSheet(from(), *container, third));
    harness.click(names::kAcceptAccept);
    // One step short of the limit the sheet must still be waiting, and the single step after it
    // must let the accept through. The ticket then shows 7777, from the end of the id.
    clock->advance(features::waiter::order_bounds::kNumberWaitMs - 1);
    ScreenHarness::settle();
    EXPECT_FALSE(three->done);
    clock->advance(1);
    ScreenHarness::settle();
    ASSERT_TRUE(three->done);
    EXPECT_EQ(ticketNumbers.last(), QStringLiteral("7777"));
}

// A rush of seven orders on "All orders": on a till the cards stand side by side, four or more
// of them whole with every button; on a phone each card's amount and buttons are whole and
// nothing scrolls sideways.
TEST_F(DeskScreens, ARushOfOrdersFitsATillAndAPhone) {
    Orders rush;
    for (int i = 0; i < 7; ++i) {
        // The text behind constData lives only until this statement ends, so the helper has to
        // copy it. The loop gives r0 to r6 the numbers 0040 to 0046, the first two awaiting
        // acceptance and the rest placed.
        WaiterOrder o = raviDelivery(QStringLiteral("r%1").arg(i).toLatin1().constData(),
                                     QStringLiteral("00%1").arg(40 + i).toLatin1().constData(),
                                     i < 2 ? OrderStatus::awaitingAcceptance : OrderStatus::placed, 10 - i);
        o.deliveryCharge = 40;
        if (i == 3) o.deliveryOtp = QStringLiteral("4821");
        if (i == 4) o.selfHandled = true;
        rush.push_back(o);
    }
    struct Size {
        QSize window;
        int wholeCards;
    } sizes[] = {{{1366, 768}, 4}, {{393, 851}, 1}};
    for (const Size &size : sizes) {
        // The size is set before the sheet opens, so the sheet is laid out for it from the start.
        harness.window().resize(size.window);
        start(rush);
        auto closed = openSheet(showDeliveryOrdersSheet(from(), *container));
        harness.click(names::kOrdersAll);
        QWidget *first = harness.find(names::deliveryRow(QStringLiteral("r0")));
        ASSERT_NE(first, nullptr);
        QScrollArea *scroll = nullptr;
        // Climbs from the first card to the nearest scroll area around it, whose viewport is the
        // space the cards really have.
        for (QWidget *p = first->parentWidget(); p && !scroll; p = p->parentWidget()) scroll = qobject_cast<QScrollArea *>(p);
        ASSERT_NE(scroll, nullptr);
        QWidget *viewport = scroll->viewport();
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible() &&
                     scroll->horizontalScrollBar()->maximum() > 0)
            << size.window.width() << ": scrolls sideways";
        const QRect view = viewport->rect();
        int whole = 0;
        for (const WaiterOrder &o : rush) {
            QWidget *row = harness.find(names::deliveryRow(o.id));
            ASSERT_NE(row, nullptr);
            // The card is mapped into the viewport's coordinates, so its edges can be compared
            // with what is visible there.
            const QRect card(row->mapTo(viewport, QPoint(0, 0)), row->size());
            EXPECT_LE(card.right(), view.right()) << o.id.toStdString() << " is wider than " << size.window.width();
            auto *value = row->findChild<QLabel *>(names::kRowValue);
            ASSERT_NE(value, nullptr);
            // A label narrower than its size hint would cut off the amount, so the width is
            // compared with the hint and the right edge with the row.
            EXPECT_GE(value->width(), value->sizeHint().width()) << o.id.toStdString() << ": " << value->text().toStdString();
            EXPECT_LE(value->mapTo(row, QPoint(value->width(), 0)).x(), row->width());
            // A card counts towards the whole ones when it lies entirely inside the viewport. The
            // buttons are held to the row's own rectangle by the checks in the loop, also for
            // cards further down that need scrolling.
            bool buttonsWhole = view.contains(card);
            for (QAbstractButton *b : row->findChildren<QAbstractButton *>()) {
                if (!b->isVisibleTo(row)) continue;
                const QRect at(b->mapTo(row, QPoint(0, 0)), b->size());
                EXPECT_TRUE(row->rect().contains(at)) << o.id.toStdString() << " " << b->objectName().toStdString();
                EXPECT_GE(b->width(), b->sizeHint().width() - 1) << b->objectName().toStdString();
            }
            if (buttonsWhole) ++whole;
        }
        EXPECT_GE(whole, size.wholeCards) << size.window.width() << "x" << size.window.height();
        // The sheet must be gone before the next size, because start() then replaces the container
        // it was opened with.
        harness.window().findChild<Route *>()->close(QVariant());
        ScreenHarness::settle();
        EXPECT_TRUE(closed->done);
    }
}
