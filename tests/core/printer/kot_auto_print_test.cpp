/*
 * Tests the listener that prints a kitchen ticket for each new order in a list. The hooks given to
 * KotAutoPrinter read the fixture's fields, so a test sets a field, delivers a list, advances the
 * manual clock and then looks at the printer's writes, the recorded claims and the messages. A new
 * order is held for a claim delay, claimed, printed and then treated as handled; the tests follow
 * that path and its branches, such as refused or unconfirmed claims, late order numbers and failed
 * prints. The first list is only remembered, so tests that expect a ticket deliver one beforehand.
 */
#include "core/printer/kot_auto_print.h"
#include "core/utils/log.h"
#include "support/fake_printer_links.h"
#include "support/local_boxes.h"
#include "support/loopback_printer.h"

#include <gtest/gtest.h>

using testing_support::LoopbackPrinter;

namespace {

// An empty number leaves orderNumber unset, which gives the listener an order still waiting for
// its number.
WaiterOrder newOrder(const QString &id, const QString &number = "A1") {
    WaiterOrder o;
    o.id = id;
    if (!number.isEmpty()) o.orderNumber = number;
    o.tableNumber = 3;
    o.waiterId = "w1";
    WaiterOrderItem dal;
    dal.name = "Dal";
    o.items = {dal};
    return o;
}

// One till with a scripted cloud: claims answer as told, every call recorded.
class AutoPrint : public ::testing::Test {
protected:
    // Declared first, so the manual clock is in place before the members below are built and stays
    // until they are gone.
    ScopedManualClock clock;
    testing_support::LocalBoxes boxes;
    LogCapture log;
    std::shared_ptr<FakeClassicLink> classic = std::make_shared<FakeClassicLink>();
    std::shared_ptr<PrinterServiceNotifier> printer = std::make_shared<PrinterServiceNotifier>(
        PrinterLinks{nullptr, classic, nullptr, std::make_shared<FakeQueue>()}, false);
    RestaurantSettings settings;
    QString deviceId = "till-318";  // its claim delay is 700 ms
    QString shopDevice;
    std::optional<QString> role;
    KotClaimAnswer answer = KotClaimAnswer::held;
    QStringList claimsMade, releases;
    QList<std::pair<QString, bool>> shown;
    // Declared last and so destroyed first, because its hooks capture this and reach the fields
    // above.
    std::unique_ptr<KotAutoPrinter> listener;

    // Claims and the printer cool-off are kept outside the fixture and outlive a test. Without the
    // resets a claim on "a" from one test could block the same id in the next.
    void SetUp() override {
        kot_claims::resetForTests();
        PrinterServiceNotifier::resetCoolOffForTests();
        settings.restaurantName = "Spice Route";
        settings.printerAddress = "00:11:22:33:44:55";
        // Hooks read the fields when called, not when set up, which lets a test alter the
        // settings, the answer or even the printer while the listener is running.
        KotAutoPrintEnv env;
        // The strings are taken by value so that they live in the coroutine's own frame. A claim
        // is recorded before it is answered, so refused ones are counted too.
        env.claim = [this](QString id, QString device) -> QCoro::Task<KotClaimAnswer> {
            claimsMade << id + "@" + device;
            co_return answer;
        };
        env.release = [this](QString id, QString) { releases << id; };
        env.deviceId = [this] { return deviceId; };
        env.shopKotDeviceId = [this] { return shopDevice; };
        env.role = [this] { return role; };
        env.zoneName = [](int64_t) -> std::optional<QString> { return QString("Rooftop"); };
        env.settings = [this] { return settings; };
        env.show = [this](QString text, bool error) { shown.append({text, error}); };
        env.printer = [this] { return printer; };
        listener = std::make_unique<KotAutoPrinter>(std::move(env));
    }
    void connectPrinter() { ASSERT_TRUE(drive(printer->connectClassicPrinter("00:11:22:33:44:55", "P"), clock.clock())); }
    // spin() lets queued work run but does not move the manual clock, so an order grows older only
    // through advance().
    void deliver(const std::vector<WaiterOrder> &orders) {
        listener->onList(orders);
        spin(20);
    }
    // Time passes with no new list.
    void passes(int64_t ms) {
        clock->advance(ms);
        spin(20);
    }
    // Connecting writes nothing and a ticket is a single write, so the number of writes is the
    // number of tickets.
    int ticketsPrinted() const { return classic->writes.size(); }
};

}  // namespace

// The delay is worked out from the device id alone, so two tills can share one. That is why
// waiting cannot replace the claim.
TEST(KotAutoPrintRules, ClaimDelayAndDevicePermission) {
    EXPECT_EQ(claimJitterMs(""), 250);
    EXPECT_EQ(claimJitterMs("till-318"), 700);
    EXPECT_EQ(claimJitterMs("till-A"), claimJitterMs("till-155"));  // equal delays happen
    // If the shop names a device, being that device settles it, even for a waiter; another id is
    // refused, and an unresolved own id is let through. Without a named device the local switch
    // must be on, and on a network printer waiter and delivery are barred while cashier and an
    // unknown role are not.
    struct Case {
        QString shop;
        bool here;
        std::optional<QString> role;
        QString me;
        bool network;
        bool may;
    } cases[] = {
        {"", false, std::nullopt, "me", false, false},
        {"other", true, std::nullopt, "me", false, false},
        {"other", true, std::nullopt, "", false, true},  // own id not resolved yet
        {"me", true, QString("waiter"), "me", false, true},
        {"", true, QString("waiter"), "me", true, false},
        {"", true, QString("delivery"), "me", true, false},
        {"", true, QString("cashier"), "me", true, true},
        {"", true, std::nullopt, "me", true, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(deviceMayAutoPrintKot(c.shop, c.here, c.role, c.me, c.network), c.may) << c.shop.toStdString();
}

TEST_F(AutoPrint, FirstListIsOnlyRememberedThenNewOrdersPrintAfterTheClaimDelay) {
    connectPrinter();
    deliver({newOrder("old")});
    deliver({newOrder("old"), newOrder("new")});
    EXPECT_TRUE(log.contains("[KOT] holding new — letting a claim settle"));
    // One millisecond short of the delay and then exactly at it, so the bound is pinned from both
    // sides. Repeating the list at 699 ms must not restart the hold.
    clock->advance(699);
    deliver({newOrder("old"), newOrder("new")});
    EXPECT_EQ(ticketsPrinted(), 0);
    clock->advance(1);
    deliver({newOrder("old"), newOrder("new")});
    EXPECT_EQ(claimsMade, QStringList({"new@till-318"}));
    EXPECT_EQ(ticketsPrinted(), 1);
    EXPECT_TRUE(log.contains("[KOT] printing A1 (src=w1)"));
    EXPECT_TRUE(kot_claims::alreadyClaimed("new"));
    deliver({newOrder("old"), newOrder("new")});  // handled: never again
    EXPECT_EQ(ticketsPrinted(), 1);
}

// The list is delivered once. The order starts waiting for its number at 700 ms, is still
// unprinted at 4,700 ms and is printed by 6,100 ms. Its log name is the last four characters of
// the id: WO-1741181700000 gives 0000.
TEST_F(AutoPrint, WaitsForTheNumberAtMostFourSeconds) {
    connectPrinter();
    deliver({});
    WaiterOrder order = newOrder("WO-1741181700000", "");
    deliver({order});
    passes(700);
    EXPECT_TRUE(log.contains("waiting for its order number"));
    passes(4'000);  // no list arrives with its number: after the wait it prints with the id's end
    EXPECT_EQ(ticketsPrinted(), 0);
    passes(1'400);
    EXPECT_EQ(ticketsPrinted(), 1);
    EXPECT_TRUE(log.contains("[KOT] printing 0000 (src=w1)"));
}

// Nothing else changes in the list (a billed parcel, no kitchen display touching it): the held
// order is looked at again on its own timer and prints within the claim delay.
TEST_F(AutoPrint, AHeldOrderPrintsOnItsOwnTimerWithoutAnotherList) {
    connectPrinter();
    deliver({});
    WaiterOrder parcel = newOrder("WO-P1", "P7");
    parcel.orderType = "Parcel";
    parcel.tableNumber = 0;
    deliver({parcel});
    passes(699);
    EXPECT_EQ(ticketsPrinted(), 0);
    passes(1);
    EXPECT_EQ(ticketsPrinted(), 1);
    EXPECT_EQ(claimsMade, QStringList({"WO-P1@till-318"}));

    // A burst: each of three orders prints after its own delay, not at the next sale.
    deliver({parcel, newOrder("b1", "B1")});
    passes(300);
    deliver({parcel, newOrder("b1", "B1"), newOrder("b2", "B2")});
    passes(300);
    deliver({parcel, newOrder("b1", "B1"), newOrder("b2", "B2"), newOrder("b3", "B3")});
    // b1 came at 0, b2 at 300 and b3 at 600 ms. This step reaches 1,200 ms, past 700 and 1,000 but
    // short of 1,300, which the next 100 ms reach. The counts include the parcel.
    passes(600);
    EXPECT_EQ(ticketsPrinted(), 3) << "b1 and b2, each 700 ms after it came";
    passes(100);
    EXPECT_EQ(ticketsPrinted(), 4);
    // A new list that repeats itself neither prints twice nor keeps a timer going.
    deliver({parcel, newOrder("b1", "B1"), newOrder("b2", "B2"), newOrder("b3", "B3")});
    passes(5'000);
    EXPECT_EQ(ticketsPrinted(), 4);
    EXPECT_EQ(claimsMade.size(), 4);
}

// kotPrintedBy already names another device, so both orders are left to it. b arrives in a later
// list and the message still appears just once.
TEST_F(AutoPrint, AnotherDevicesClaimIsLeftAloneWithOneMessage) {
    connectPrinter();
    deliver({});
    WaiterOrder a = newOrder("a");
    a.kotPrintedBy = "tablet-9";
    WaiterOrder b = newOrder("b");
    b.kotPrintedBy = "tablet-9";
    deliver({a});
    deliver({a, b});
    EXPECT_EQ(ticketsPrinted(), 0);
    int another = 0;
    // Messages are matched by their start, so others in shown do not disturb the count.
    for (const auto &[text, error] : shown) another += text.startsWith("Another till prints") ? 1 : 0;
    EXPECT_EQ(another, 1);

    // A refused claim counts the same: nothing prints, the order is looked at again.
    answer = KotClaimAnswer::refused;
    WaiterOrder c = newOrder("c");
    deliver({a, b, c});
    clock->advance(700);
    deliver({a, b, c});
    EXPECT_EQ(ticketsPrinted(), 0);
    // The refused claim must not stay in the local record, which would mark the order as this
    // listener's own.
    EXPECT_FALSE(kot_claims::claimedByListener("c"));
}

// An assumed answer puts the order back to waiting instead of marking it handled. The second
// claim, answered with held, is the one that prints, hence two claims and one ticket.
TEST_F(AutoPrint, AnAssumedClaimPrintsNothingUntilTheCloudConfirms) {
    connectPrinter();
    deliver({});
    answer = KotClaimAnswer::assumed;
    deliver({newOrder("o")});
    clock->advance(700);
    deliver({newOrder("o")});
    EXPECT_EQ(ticketsPrinted(), 0);
    answer = KotClaimAnswer::held;
    clock->advance(700);
    deliver({newOrder("o")});
    clock->advance(700);
    deliver({newOrder("o")});
    EXPECT_EQ(ticketsPrinted(), 1);
    EXPECT_EQ(claimsMade.size(), 2);
}

// The device the shop names for kitchen tickets prints while the cloud is away, once.
TEST_F(AutoPrint, TheShopsKotDevicePrintsAnUnconfirmedClaim) {
    connectPrinter();
    // Being the named device is what lets an assumed answer print; in the test above the same
    // answer only postpones the order. The permission rules turn other known devices away, so
    // waiting for the cloud is not needed to avoid a double.
    shopDevice = deviceId;
    deliver({});
    answer = KotClaimAnswer::assumed;
    deliver({newOrder("o")});
    clock->advance(700);
    deliver({newOrder("o")});
    EXPECT_EQ(ticketsPrinted(), 1);
    // The printed order counts as handled although its claim was never confirmed: five more
    // seconds bring neither a ticket nor another claim.
    clock->advance(5'000);
    deliver({newOrder("o")});
    EXPECT_EQ(ticketsPrinted(), 1);
    EXPECT_EQ(claimsMade.size(), 1);
}

// Each of these rules marks the orders it stops as handled instead of postponing them, so
// switching everything back on does not release a pile of old tickets. The three orders each meet
// a different rule: a the local switch, b the shop's device, c the shop-wide setting.
TEST_F(AutoPrint, DeviceRulesAndSettings) {
    connectPrinter();
    deliver({});
    settings.kotAutoPrintHere = false;
    deliver({newOrder("a")});
    deliver({newOrder("a")});  // handled now: no new order, no message
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], std::make_pair(QString("New order — \"Auto-print KOT from this device\" is OFF (Settings → Printer)."), true));

    settings.kotAutoPrintHere = true;
    shopDevice = "other-till";
    deliver({newOrder("a"), newOrder("b")});
    EXPECT_EQ(shown.size(), 1);  // silently handled
    // Cleared so that c is stopped by autoPrintKot with its message, and not silently by the
    // device rule.
    shopDevice.clear();

    settings.autoPrintKot = false;
    deliver({newOrder("a"), newOrder("b"), newOrder("c")});
    EXPECT_EQ(shown.last(), std::make_pair(QString("New order — Auto-print KOT is OFF (Settings → Kitchen KOT)"), false));
    settings.autoPrintKot = true;
    clock->advance(5'000);
    deliver({newOrder("a"), newOrder("b"), newOrder("c")});
    EXPECT_EQ(ticketsPrinted(), 0);
}

// Unlike a switched-off setting, a lost connection does not mark the order as handled, so it
// prints once the printer is back and the claim delay has passed.
TEST_F(AutoPrint, DisconnectedPrinterKeepsOrdersForLater) {
    deliver({});
    deliver({newOrder("a")});
    EXPECT_EQ(shown.last(),
              std::make_pair(QString("New order — printer not connected on this device. Reconnect it (Settings → Printer)."), true));
    connectPrinter();
    deliver({newOrder("a")});
    clock->advance(700);
    deliver({newOrder("a")});
    EXPECT_EQ(ticketsPrinted(), 1);

    settings.printerAddress.reset();  // a device with no printer at all marks everything handled
    auto bare = std::make_shared<PrinterServiceNotifier>(PrinterLinks{}, false);
    printer = bare;
    const int messages = shown.size();
    deliver({newOrder("a"), newOrder("z")});
    EXPECT_EQ(shown.size(), messages);
}

// The claim is won before the print fails, so it has to be handed back both through the release
// hook and in the local record; otherwise the order would stay claimed with no ticket.
TEST_F(AutoPrint, FailedPrintReleasesItsClaimUnlessUncertain) {
    connectPrinter();
    deliver({});
    classic->failWriteAt = 0;
    classic->connectAnswer = false;
    deliver({newOrder("a")});
    clock->advance(700);
    deliver({newOrder("a")});
    EXPECT_EQ(releases, QStringList({"a"}));
    EXPECT_FALSE(kot_claims::claimedByListener("a"));
    EXPECT_TRUE(shown.last().first.startsWith("KOT print failed (A1): "));
    EXPECT_TRUE(shown.last().second);

    // A ticket claimed at the counter is not printed by the listener.
    kot_claims::claimKotFor("b");
    deliver({newOrder("a"), newOrder("b")});
    clock->advance(700);
    deliver({newOrder("a"), newOrder("b")});
    EXPECT_EQ(claimsMade.size(), 1);
}

// The write neither succeeds nor fails before its time bound, so the ticket may be on paper.
// Keeping the claim avoids a second one, at the price of possibly having none.
TEST_F(AutoPrint, UncertainPrintKeepsItsClaim) {
    connectPrinter();
    deliver({});
    testing_support::Gate never;
    classic->hold = &never;
    deliver({newOrder("a")});
    clock->advance(700);
    deliver({newOrder("a")});
    clock->advance(60'000);  // the write bound runs out: uncertain
    spin(50);
    EXPECT_TRUE(releases.isEmpty());
    EXPECT_TRUE(kot_claims::claimedByListener("a"));
    // The gate is a local while the link belongs to the fixture, so the pointer is cleared and the
    // waiting write let go before the gate is destroyed.
    classic->hold = nullptr;
    never.release();
}
