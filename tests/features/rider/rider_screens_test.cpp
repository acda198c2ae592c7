// Headless smoke tests of the rider's screens as a rider uses them: the shell's Orders tab in its
// four states, Earnings, Profile and the log-out question, the order alert, the order screen at
// each stage with the delivered step (code, payment, marked delivered), the pickup PIN sheet's
// answers and busy state, the delivery code sheet and the collection sheet.
#include "features/auth/current_staff_providers.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/delivery/delivery_providers.h"
#include "features/delivery/delivery_services.h"
#include "features/rider/code_sheets.h"
#include "features/rider/collect_payment_sheet.h"
#include "features/rider/delivery_boy_shell.h"
#include "features/rider/delivery_order_detail_screen.h"
#include "features/rider/driver_online.h"
#include "features/rider/new_order_alert.h"
#include "features/rider/object_names.h"
#include "features/rider/rider_position.h"
#include "features/rider/widgets/online_dot.h"
#include "features/rider/widgets/stage_timeline.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/live/live_order_providers.h"

#include "core/state/provider_container.h"
#include "core/utils/clock.h"
#include "core/widgets/route.h"
#include "platform/external_links.h"
#include "support/local_boxes.h"
#include "support/screen_harness.h"
#include "support/sheet_answer.h"
#include "tests/features/delivery/delivery_orders.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace features::rider;
using features::delivery::DeliveryOrderCalls;
using testing_support::ScreenHarness;
using testing_support::openSheet;

namespace {

// Holds the active orders a test wants the screens to see. `start` overrides the live stream with
// one that watches this provider, so a new state set here reaches the screens as a change in the
// live list would.
inline const auto testActive = state::StateProvider<Orders>("testRiderActive", [](state::Ref &) { return Orders(); });

// The id is the one `sample` writes into orders that are `mine`. The two must stay equal, or the
// screens would no longer take those orders for this rider's own.
StaffMember rider() {
    StaffMember s;
    s.id = QStringLiteral("rider-a");
    s.name = QStringLiteral("Arjun");
    s.mobile = QStringLiteral("9811122233");
    s.role = StaffRole::deliveryBoy;
    return s;
}

// With `mine` the order is assigned to the rider of `rider()`; otherwise its rider is left as
// `raviDelivery` made it. The delivery code is not set here, so a test that wants one on the order
// adds it.
WaiterOrder sample(const char *id, const char *number, OrderStatus status, bool mine) {
    WaiterOrder o = delivery_testing::raviDelivery(id, number, status, 30);
    if (mine) {
        o.assignedDeliveryBoyId = QStringLiteral("rider-a");
        o.assignedDeliveryBoyName = QStringLiteral("Arjun");
    }
    o.pickupPin = QStringLiteral("7310");
    return o;
}

// `start` builds a container whose services are fakes, a test then drives the real widgets, and
// the fakes write each call into `log`, where the test reads what the screen asked for. The fakes
// change no order: a test that wants the next stage has to push it with `setActive`. `start` must
// come first, as the container is null until then.
class RiderScreens : public ::testing::Test {
protected:
    // `loading`: the active list never answers.
    void start(bool online, bool loading = false, Orders delivered = {}) {
        harness.window().resize(393, 851);
        // The window has to be on show, since a Qt child reports itself visible only when its
        // ancestors are.
        harness.window().show();
        using namespace features;
        std::vector<state::Override> overrides{
            delivery::deliveryBookProvider.overrideWith([delivered](state::Ref &) {
                return state::Stream<delivery::DeliveryBookView>::value(delivery::deliveryBookOf(delivered));
            }),
            dayclose::businessDayStartProvider.overrideWith(
                [](state::Ref &) { return state::Stream<std::optional<DateTime>>::value(std::nullopt); }),
            auth::currentDeliveryStaffProvider.overrideWithValue(std::optional<StaffMember>(rider())),
            presenceServicesProvider.overrideWith([online](state::Ref &) {
                PresenceServices s;
                // Decides whether the shell comes up online, through the stored choice and not by
                // a tap on the switch.
                s.storedOnline = [online] { return std::optional<bool>(online); };
                return s;
            }),
            delivery::deliveryOrderCallsProvider.overrideWith([this](state::Ref &) { return fakeCalls(); }),
            riderPositionServicesProvider.overrideWith([this](state::Ref &) {
                RiderPositionServices s;
                s.read = [this]() -> QCoro::Task<std::optional<std::pair<double, double>>> {
                    // Reads are counted apart from writes, so a test can tell that the position
                    // was not even asked for, which an empty log alone would not show.
                    ++positionReads;
                    co_return std::pair{12.9716, 77.5946};
                };
                s.write = [this](QString id, double lat, double lng) -> QCoro::Task<> {
                    // The doubles are printed in their shortest form, so 12.9716 appears in the
                    // log just as it is written above.
                    log << QStringLiteral("position %1 %2 %3").arg(id).arg(lat).arg(lng);
                    co_return;
                };
                return s;
            }),
        };
        // The loading stream's subscribe function hands back an empty subscription and never calls
        // its callbacks, so the provider stays without a first value. `testActive` is not watched
        // in that case and `setActive` has no effect on the screens.
        if (loading)
            overrides.push_back(waiter::activeOrdersStreamProvider.overrideWith(
                [](state::Ref &) { return state::Stream<Orders>([](auto, auto) { return state::Subscription(); }); }));
        else
            overrides.push_back(waiter::activeOrdersStreamProvider.overrideWith(
                [](state::Ref &ref) { return state::Stream<Orders>::value(ref.watch(testActive)); }));
        // A second `start` in the same test destroys the former container here, so widgets built
        // on that one have to be deleted before.
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    }
    DeliveryOrderCalls fakeCalls() {
        DeliveryOrderCalls c;
        c.claim = [this](QString id, QString riderId, QString, std::optional<QString> pin) -> QCoro::Task<QString> {
            // Logged before the gate, so a test can see that the claim has arrived while its
            // answer is still held back.
            log << QStringLiteral("claim %1 %2 %3").arg(id, riderId, pin.value_or("-"));
            // After this wait the coroutine still reads `claimAnswer` through the lambda's
            // captured `this`. Captures live in the lambda object and not in the coroutine, so
            // that object has to outlive the wait.
            if (holdClaim) co_await claimGate.wait();
            co_return claimAnswer;
        };
        c.checkDeliveryCode = [this](QString id, std::optional<QString> code) -> QCoro::Task<QString> {
            log << QStringLiteral("code %1 %2").arg(id, code.value_or("-"));
            // The fake knows the right code by itself and does not look at the order's
            // `deliveryOtp`. A call without a code compares unequal and is answered "wrong".
            co_return code == QStringLiteral("4821") ? QStringLiteral("ok") : QStringLiteral("wrong");
        };
        c.markPickedUp = [this](QString id) -> QCoro::Task<utils::Result<>> {
            log << QStringLiteral("pickedUp ") + id;
            co_return utils::Result<>();
        };
        c.markOnTheWay = [this](QString id) -> QCoro::Task<utils::Result<>> {
            log << QStringLiteral("onTheWay ") + id;
            co_return utils::Result<>();
        };
        c.markDelivered = [this](QString id, QString method, double collected, double card, double cash,
                                 std::optional<QString> boyId, std::optional<QString> boyName) -> QCoro::Task<utils::Result<>> {
            // The numbers follow the parameter order: collected, then card, then cash. Whole
            // amounts print without decimals, 525 and not 525.00, and a missing rider id or name
            // shows as "-".
            log << QStringLiteral("delivered %1 %2 %3 card %4 cash %5 by %6 %7")
                       .arg(id, method)
                       .arg(collected)
                       .arg(card)
                       .arg(cash)
                       .arg(boyId.value_or("-"), boyName.value_or("-"));
            co_return utils::Result<>();
        };
        return c;
    }
    // Settles before it returns, so the widgets have taken in the new list by the time the caller
    // checks them.
    void setActive(Orders orders) {
        container->notifier(testActive).setState(std::move(orders));
        ScreenHarness::settle();
    }
    QWidget *from() { return &harness.window(); }
    // False for a widget that does not exist as well as for one that is hidden, so a test need not
    // care which way a screen removes it.
    bool shown(const QString &name) {
        QWidget *w = harness.find(name);
        return w && w->isVisible();
    }
    // Every visible label's text in the window, joined.
    QString visibleText() {
        QStringList texts;
        for (QLabel *label : harness.window().findChildren<QLabel *>())
            if (label->isVisible()) texts << label->text();
        // The separator keeps the end of one label and the start of the next from reading as one
        // text and matching by accident.
        return texts.join('|');
    }
    // Types one digit per box and gives each box the focus itself, so it does not depend on the
    // sheet moving the focus along. It does not clear the boxes first and takes at most four
    // digits. A failed ASSERT in here ends only this helper, not the test that called it.
    void typeOtp(const QString &digits) {
        QWidget *boxes = harness.find(names::kOtpBoxes);
        ASSERT_NE(boxes, nullptr);
        const auto fields = boxes->findChildren<QLineEdit *>();
        ASSERT_EQ(fields.size(), 4);
        for (int i = 0; i < digits.size(); ++i) {
            fields[i]->setFocus();
            QTest::keyClicks(fields[i], digits.mid(i, 1));
        }
        ScreenHarness::settle();
    }
    // Drags the swipe's knob all the way along, as a rider's thumb does.
    void swipe() {
        QWidget *track = harness.find(names::kOrderSwipe);
        ASSERT_NE(track, nullptr);
        // Half the track's height from its left edge, where the knob rests before a drag.
        const QPoint start(track->height() / 2, track->height() / 2);
        QTest::mousePress(track, Qt::LeftButton, {}, start);
        // About a dozen moves, so the knob is dragged along and does not jump to the end. The
        // track has to be at least 12 wide, or the integer step would be 0 and the loop would not
        // end.
        for (int x = start.x(); x <= track->width(); x += track->width() / 12) {
            // Built by hand so that the event says the left button is held: the fourth argument is
            // the button that changed, none for a move, and the fifth the buttons that are down.
            QMouseEvent move(QEvent::MouseMove, QPointF(x, start.y()), track->mapToGlobal(QPointF(x, start.y())),
                             Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(track, &move);
        }
        QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(track->width() - 1, start.y()));
        ScreenHarness::settle();
    }

    testing_support::LocalBoxes boxes;
    ScreenHarness harness;
    std::unique_ptr<state::ProviderContainer> container;
    // Calls in the order they were made. Comparing the whole list also proves that nothing else
    // was called; a test that looks at one part clears it first or checks only the last entry.
    QStringList log;
    int positionReads = 0;
    QString claimAnswer = QStringLiteral("ok");
    // While false, claims are answered at once and the gate is not touched. Set it before the
    // claim starts, as it is read only once per call.
    bool holdClaim = false;
    testing_support::Gate claimGate;
};

}  // namespace

// Each row is a fresh container and a fresh shell. The third row is online too, so "Loading…"
// there comes from the list that has not answered and not from the switch. In the last row one
// order belongs to the rider and one does not, which is what brings up both headings.
TEST_F(RiderScreens, OrdersTabOnlineOfflineLoadingAndEmpty) {
    struct Case {
        bool online;
        bool loading;
        Orders active;
        QStringList texts;
    } cases[] = {
        {true, false, {}, {"Searching for orders…", "No deliveries right now"}},
        {false, false, {}, {"Go online to receive orders", "You're offline"}},
        {true, true, {}, {"Loading…"}},
        {true, false, {sample("m1", "38", OrderStatus::outForDelivery, true), sample("f1", "41", OrderStatus::ready, false)},
         {"MY DELIVERIES", "AVAILABLE", "Collect ₹525"}},
    };
    for (const Case &c : cases) {
        start(c.online, c.loading);
        setActive(c.active);
        auto *shell = harness.show(new DeliveryBoyShell(*container));
        for (const QString &text : c.texts) EXPECT_TRUE(visibleText().contains(text)) << text.toStdString();
        EXPECT_EQ(harness.text(names::kShellTitle), QStringLiteral("Deliveries"));
        EXPECT_EQ(harness.find<OnlineDot>(names::kOnlineDot)->online(), c.online) << "the dot pulses only online";
        // The shell was built on the container that the next row's `start` replaces, so it has to
        // go first.
        delete shell;
        ScreenHarness::settle();
    }
}

TEST_F(RiderScreens, EarningsProfileAndTheLogOutQuestion) {
    WaiterOrder done = sample("d1", "31", OrderStatus::delivered, true);
    // A finished delivery reaches the shell through the overridden delivery book, passed as the
    // third argument of `start`, and not through the active list.
    done.deliveredAt = DateTime::now().addSeconds(-600);
    done.paymentMethod = QStringLiteral("Cash");
    done.collectedAmount = 500;
    start(true, false, {done});
    auto *shell = harness.show(new DeliveryBoyShell(*container));

    harness.click(names::shellTab(1));
    EXPECT_EQ(harness.text(names::kShellTitle), QStringLiteral("Earnings"));
    EXPECT_TRUE(visibleText().contains(QStringLiteral("Today's earnings")));
    // The text for an empty day must be gone, which shows that the delivery passed in was counted
    // as today's.
    EXPECT_FALSE(visibleText().contains(QStringLiteral("No deliveries completed yet today.")));

    harness.click(names::shellTab(2));
    EXPECT_EQ(harness.text(names::kShellTitle), QStringLiteral("Profile"));
    EXPECT_TRUE(visibleText().contains(QStringLiteral("Arjun")));
    harness.click(names::kLogout);
    EXPECT_EQ(harness.text(QStringLiteral("confirmDialog.message")),
              QStringLiteral("You will need your mobile + PIN to log back in."));
    harness.click(QStringLiteral("confirmDialog.cancel"));
    // Cancelling the question leaves the rider logged in on the Profile tab, index 2.
    EXPECT_EQ(shell->tab(), 2);
    delete shell;
}

TEST_F(RiderScreens, TheAlertOffersOrAssignsAndAnswersOnce) {
    start(true);
    for (const bool assigned : {false, true}) {
        // The alert is opened twice on the same window, first as an offer and then as an
        // assignment; only the title is expected to differ.
        auto answer = openSheet(showNewOrderAlert(from(), sample("f1", "41", OrderStatus::ready, assigned),
                                             *container->read(settingsProvider), assigned));
        EXPECT_EQ(harness.text(names::kAlertTitle),
                  assigned ? QStringLiteral("ORDER ASSIGNED TO YOU") : QStringLiteral("NEW DELIVERY ORDER"));
        harness.click(names::kAlertYes);
        ASSERT_TRUE(answer->done);
        EXPECT_TRUE(answer->value);
        // The first alert has to be gone before the second opens, or the lookup by name in the
        // next round could find the old one.
        EXPECT_FALSE(shown(names::kAlert));
    }
}

// The calls are fakes that only log, so after each swipe the test itself pushes the order as the
// cloud would return it. The log proves what the swipe asked for, and the timeline proves that the
// screen follows the order it is given.
TEST_F(RiderScreens, TheOrderScreenWalksTheStagesAndDelivers) {
    start(true);
    WaiterOrder order = sample("m1", "38", OrderStatus::ready, true);
    order.deliveryOtp = QStringLiteral("4821");
    // The map button is checked against `deliveryMapsUrl()`, which is dereferenced below and so
    // must have a value.
    order.deliveryLat = 12.97;
    order.deliveryLng = 77.64;
    setActive({order});
    harness.show(new DeliveryOrderDetailScreen(order.id, order, QStringLiteral("rider-a"), QStringLiteral("Arjun"), *container));
    const auto stage = [this] { return harness.find<StageTimeline>(names::kOrderStage)->stage(); };
    EXPECT_EQ(stage(), DeliveryStage::accepted);
    QStringList opened;
    // Catches the link so that no browser or map app is launched by the test.
    platform::setExternalLinkOpener([&opened](const QString &link) {
        opened << link;
        return true;
    });
    harness.click(names::kOrderMap);
    EXPECT_EQ(opened, QStringList{*order.deliveryMapsUrl()});
    // The opener captures the local `opened` by reference, so it must not stay set once this test
    // has returned.
    platform::setExternalLinkOpener({});
    ASSERT_TRUE(shown(names::kOrderSwipe));
    swipe();
    // The whole log is compared: one drag makes exactly one call, however many move events it
    // sends.
    EXPECT_EQ(log, QStringList{QStringLiteral("pickedUp m1")});

    order.status = OrderStatus::outForDelivery;
    // The status alone would leave the stage at accepted; the pickup time is what moves it on.
    order.pickedUpAt = DateTime::now();
    setActive({order});
    EXPECT_EQ(stage(), DeliveryStage::pickedUp);
    swipe();
    EXPECT_EQ(log.last(), QStringLiteral("onTheWay m1"));

    // At the door: the customer's code, then the payment, then the order is marked delivered by
    // this rider.
    order.onTheWayAt = DateTime::now();
    setActive({order});
    EXPECT_EQ(stage(), DeliveryStage::onTheWay);
    // The last swipe does not deliver the order at once: it opens the code sheet, and only a code
    // judged "ok" leads on to the payment.
    swipe();
    ASSERT_TRUE(shown(names::kOtpBoxes));
    typeOtp(QStringLiteral("4821"));
    EXPECT_EQ(log.last(), QStringLiteral("code m1 4821")) << "the server judges the code";
    ASSERT_TRUE(shown(names::kCollectCash));
    harness.click(names::kCollectCash);
    // 500 of food and 5 % tax on top.
    EXPECT_EQ(log.last(), QStringLiteral("delivered m1 Cash 525 card 0 cash 0 by rider-a Arjun"));
    EXPECT_EQ(harness.snackText(), QStringLiteral("Delivered · collected ₹525"));

    // Cancelled meanwhile: no swipe, the banner says so.
    order.status = OrderStatus::cancelled;
    setActive({order});
    EXPECT_FALSE(shown(names::kOrderSwipe));
    EXPECT_EQ(harness.text(names::kOrderBanner), QStringLiteral("Order cancelled"));
}

// Four refusals keep the sheet open on the same order, then one accepted claim closes it. The
// answers come from `claimAnswer`, so each message is tied to the exact word the claim returns.
TEST_F(RiderScreens, ThePinSheetAnswersEachClaimAndIsBusyMeanwhile) {
    start(true);
    const WaiterOrder ready = sample("f1", "41", OrderStatus::ready, false);
    auto answer = openSheet(showPickupPinSheet(from(), *container, ready));
    auto *field = harness.find<QLineEdit>(names::kPickupPinField);
    ASSERT_NE(field, nullptr);

    field->setText(QStringLiteral("731"));
    harness.click(names::kPickupPinTake);
    // Compares only the end of the label, which leaves open what stands in front of the message.
    EXPECT_EQ(harness.text(names::kPickupPinError).endsWith(QStringLiteral("Enter the 4 digits printed on the slip.")), true);
    // Three digits are refused by the sheet itself, without a claim being sent.
    EXPECT_TRUE(log.isEmpty());

    // Only a wrong PIN empties the field, ready for another try. After the other refusals the
    // typed PIN stays, for instance to be sent again once the connection is back.
    struct Case {
        const char *answer;
        const char *error;
        bool emptied;
    } cases[] = {
        {"taken", "Another rider already took this order.", false},
        {"wrong_pin", "That PIN does not match this order. Check the slip.", true},
        {"gone", "Could not claim it — check your connection and try again.", false},
        {"locked", "Too many wrong codes. Ask the counter.", false},
    };
    for (const Case &c : cases) {
        claimAnswer = QString::fromLatin1(c.answer);
        // Filled anew for each row, because the "wrong_pin" row leaves the field empty.
        field->setText(QStringLiteral("7310"));
        harness.click(names::kPickupPinTake);
        EXPECT_TRUE(harness.text(names::kPickupPinError).endsWith(QString::fromUtf8(c.error))) << c.answer;
        EXPECT_EQ(field->text().isEmpty(), c.emptied) << c.answer;
        EXPECT_FALSE(answer->done);
    }

    // Typing the fourth digit claims at once; while the claim runs the sheet takes nothing more.
    claimAnswer = QStringLiteral("ok");
    holdClaim = true;
    // The refused claims above are in the log as well; without this the check for a single claim
    // would fail.
    log.clear();
    field->clear();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("7310"));
    ScreenHarness::settle();
    EXPECT_EQ(log, QStringList{QStringLiteral("claim f1 rider-a 7310")});
    EXPECT_FALSE(field->isEnabled());
    // The claim is still held by the gate, so this tap must not send a second one: the log stays
    // at one entry.
    harness.click(names::kPickupPinTake);
    EXPECT_EQ(log.size(), 1);
    claimGate.release();
    ScreenHarness::settle();
    // The sheet closes only after the answer has come, not when the fourth digit is typed.
    ASSERT_TRUE(answer->done);
    EXPECT_TRUE(answer->value);
}

TEST_F(RiderScreens, TheCodeSheetAsksTheServerAndTakesTheOverride) {
    start(true);
    // The server's answers, by what was typed ("" for the override).
    QStringList asked;
    QHash<QString, QString> answers{{"1111", "wrong"}, {"4821", "ok"}, {"", "ok"}, {"2222", "locked"}, {"3333", "offline"}};
    // Captures `asked` and `answers` by reference, so both have to outlive each sheet that is
    // given this check.
    DoorCodeCheck check = [&](std::optional<QString> code) -> QCoro::Task<QString> {
        asked << code.value_or(QString());
        co_return answers.value(code.value_or(QString()));
    };
    auto wrong = openSheet(showOtpVerifySheet(from(), check));
    typeOtp(QStringLiteral("1111"));
    EXPECT_TRUE(shown(names::kOtpWrong));
    EXPECT_EQ(harness.text(names::kOtpWrong), QStringLiteral("Wrong OTP — try again"));
    // The next code depends on this: `typeOtp` types into the boxes as they are and does not empty
    // them.
    for (QLineEdit *box : harness.find(names::kOtpBoxes)->findChildren<QLineEdit *>()) EXPECT_TRUE(box->text().isEmpty());
    EXPECT_FALSE(wrong->done);
    struct Case {
        const char *typed, *message;
    } refusals[] = {{"2222", "Too many wrong codes. Ask the counter."},
                    {"3333", "Could not check the code — check your connection and try again."}};
    // Still the same sheet: a lock or a lost connection is shown in the place of the wrong-code
    // message and does not close it.
    for (const auto &c : refusals) {
        typeOtp(QString::fromLatin1(c.typed));
        EXPECT_EQ(harness.text(names::kOtpWrong), QString::fromUtf8(c.message)) << c.typed;
        EXPECT_FALSE(wrong->done) << c.typed;
    }
    typeOtp(QStringLiteral("4821"));
    ASSERT_TRUE(wrong->done);
    EXPECT_EQ(wrong->value, std::optional<bool>(true));
    // One question for each full code, in the order typed; the sheet does not ask after every
    // digit.
    EXPECT_EQ(asked, (QStringList{"1111", "2222", "3333", "4821"}));

    asked.clear();
    auto overridden = openSheet(showOtpVerifySheet(from(), check));
    harness.click(names::kOtpOverride);
    EXPECT_EQ(harness.text(QStringLiteral("confirmDialog.message")),
              QStringLiteral("Use only when the customer cannot share the code. The order will be marked delivered "
                             "without OTP verification."));
    // Backing out of the question returns to the open sheet, and the server has not been asked
    // anything.
    harness.click(QStringLiteral("confirmDialog.cancel"));
    EXPECT_FALSE(overridden->done);
    EXPECT_TRUE(asked.isEmpty());
    harness.click(names::kOtpOverride);
    harness.click(QStringLiteral("confirmDialog.confirm"));
    ASSERT_TRUE(overridden->done);
    EXPECT_EQ(overridden->value, std::optional<bool>(true));
    // Confirming the override still makes one call to the check, without a code, and the sheet
    // closes on its answer.
    EXPECT_EQ(asked, QStringList{QString()});  // the override is the server's to record
}

TEST_F(RiderScreens, TheCollectionSheetSplitsWithTheCardTakingTheRest) {
    start(true);
    auto paid = openSheet(showCollectPaymentSheet(from(), 580));
    harness.click(names::kCollectSplit);
    auto *cash = harness.find<QLineEdit>(names::kCollectCashPart);
    ASSERT_NE(cash, nullptr);
    // Only the cash part is entered. The card part follows as the rest, 580 − 200 = 380.
    cash->setText(QStringLiteral("200"));
    ScreenHarness::settle();
    EXPECT_TRUE(harness.text(names::kCollectCardPart).endsWith(QStringLiteral("380")))
        << harness.text(names::kCollectCardPart).toStdString();
    harness.click(names::kCollectSave);
    ASSERT_TRUE(paid->done);
    // The answer is an optional, so it has to hold a payment before its fields are read.
    ASSERT_TRUE(paid->value);
    EXPECT_EQ(paid->value->method, QStringLiteral("Split"));
    EXPECT_EQ(paid->value->cash, 200);
}

TEST_F(RiderScreens, EveryFifteenSecondsThePositionGoesIntoOwnOrdersOutForDeliveryOnly) {
    // Set up before the shell exists, so that the shell's timing runs on this clock and time
    // passes only when the test advances it.
    ScopedManualClock clock;
    start(true);
    WaiterOrder out = sample("m1", "38", OrderStatus::outForDelivery, true);
    WaiterOrder ready = sample("m2", "39", OrderStatus::ready, true);
    WaiterOrder others = sample("o1", "40", OrderStatus::outForDelivery, false);
    others.assignedDeliveryBoyId = QStringLiteral("rider-b");
    // Neither order qualifies: "m2" is the rider's but still at the counter, "o1" is on the road
    // with another rider.
    setActive({ready, others});
    auto *shell = harness.show(new DeliveryBoyShell(*container));

    clock->advance(kPositionEveryMs);
    ScreenHarness::settle();
    EXPECT_EQ(positionReads, 0) << "no own order on the road: the position is not even read";

    setActive({out, ready, others});
    // One millisecond short of the next period, so the order that has just gone out gets no
    // position ahead of time.
    clock->advance(kPositionEveryMs - 1);
    ScreenHarness::settle();
    EXPECT_EQ(positionReads, 0);
    clock->advance(1);
    ScreenHarness::settle();
    EXPECT_EQ(positionReads, 1);
    // The list held three orders and only "m1" was written to, being both the rider's own and out
    // for delivery.
    EXPECT_EQ(log, QStringList{QStringLiteral("position m1 12.9716 77.5946")});
    clock->advance(kPositionEveryMs);
    ScreenHarness::settle();
    EXPECT_EQ(positionReads, 2);
    // The shell goes while the container and the manual clock it ran on are still there.
    delete shell;
}

// A cycle lasts 1100 ms. With t as the part of it that has passed, scale is 0.5 + 1.1 × t and
// opacity 0.8 × (1 − t). At 550 ms t is 0.5, giving 1.05 and 0.4. 1100 ms starts again from the
// beginning, and 2750 ms is two full cycles plus 550, so it equals the second row.
TEST(OnlineHaloTest, GrowsFromHalfAndFadesOverEachCycle) {
    struct Case {
        int64_t ms;
        double scale;
        double opacity;
    } cases[] = {
        {0, 0.5, 0.8}, {550, 1.05, 0.4}, {1'099, 1.599, 0.00073}, {1'100, 0.5, 0.8}, {2'750, 1.05, 0.4},
    };
    for (const Case &c : cases) {
        const Halo halo = haloAt(c.ms);
        EXPECT_NEAR(halo.scale, c.scale, 0.001) << c.ms;
        EXPECT_NEAR(halo.opacity, c.opacity, 0.001) << c.ms;
    }
}

// The customer calls the order off while the rider is on the way: the screen says so, with why.
TEST_F(RiderScreens, AnOrderCancelledByTheCustomerShowsTheReason) {
    start(true);
    WaiterOrder order = sample("m2", "39", OrderStatus::outForDelivery, true);
    order.waiterId = QStringLiteral("web_customer");
    order.customerName = QStringLiteral("Asha");
    // Picked up but not yet marked on the way, so there is a stage left to swipe to.
    order.pickedUpAt = DateTime::now();
    setActive({order});
    harness.show(new DeliveryOrderDetailScreen(order.id, order, QStringLiteral("rider-a"), QStringLiteral("Arjun"), *container));
    // Makes sure the swipe was there before, so that its absence further down is the work of the
    // cancellation.
    ASSERT_TRUE(shown(names::kOrderSwipe));
    order.status = OrderStatus::cancelled;
    // The same name as `customerName`, on an order whose `waiterId` is "web_customer". The screen
    // is expected to say "by the customer" and not to repeat the name.
    order.cancelledBy = QStringLiteral("Asha");
    order.cancelReason = QStringLiteral("Ordered twice by mistake");
    setActive({order});
    EXPECT_FALSE(shown(names::kOrderSwipe));
    EXPECT_EQ(harness.text(names::kOrderBanner), QStringLiteral("Order cancelled"));
    EXPECT_EQ(harness.text(names::kOrderCancelReason),
              QStringLiteral("Cancelled by the customer: Ordered twice by mistake"));
}
