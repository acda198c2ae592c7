/*
 * Checks the building blocks of the sale flows one at a time, without the full till: the guard
 * against overlapping sends, the count of what the kitchen still lacks, the kitchen order document
 * and the texts of the bill confirmation. Most tests build a small cart from the two helpers below
 * and pass it to a single function. The guard tests set the clock by hand, and the order tests
 * replace the code generator with a counter, so limits and codes can be compared exactly.
 */
#include "features/cashier/billing/flows/bill_confirm_lines.h"
#include "features/cashier/billing/flows/billing_guard.h"
#include "features/cashier/billing/flows/kitchen_order_document.h"
#include "features/cashier/order/listener_memory.h"
#include "features/cashier/order/send_in_flight.h"

#include "core/region/region_config.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "models/menu.h"
#include "support/fake_printer_links.h"
#include "support/test_support.h"
#include "tests/features/cashier/order/order_records.h"

#include <gtest/gtest.h>

using namespace features::cashier;

namespace {

// Every line costs 100 a unit, which the amounts expected further down rely on.
BillItem line(const QString &id, int64_t quantity, std::optional<QString> note = std::nullopt) {
    return cashier_testing::namedLine<BillItem>(id, quantity, 100, std::move(note));
}

CurrentOrder cartWith(std::vector<ParcelSet> sets, const QString &type = QStringLiteral("Parcel")) {
    CurrentOrder cart = CurrentOrder::fresh(type);
    cart.parcelSets = std::move(sets);
    return cart;
}

// The limit is exclusive: at 44,999,999 microseconds the guard is still taken, at 45,000,000 it is
// free.
TEST(BillingGuardTest, TakenUnderFortyFiveSecondsAndFreedAtThem) {
    ScopedManualClock clock(1'000'000'000);
    struct Case {
        int64_t afterMicros;
        bool inFlight;
    } cases[] = {{0, true}, {44'999'999, true}, {45'000'000, false}};
    for (const auto &c : cases) {
        // A new guard for each case, because the clock keeps running on and the age must count
        // from this case's own take.
        BillingGuard guard;
        ASSERT_TRUE(guard.tryTake());
        clock->setNowMicros(clock->nowMicros() + c.afterMicros);
        EXPECT_EQ(guard.inFlight(), c.inFlight) << c.afterMicros;
        // Asked after inFlight, since a successful take would itself put the guard in flight.
        EXPECT_EQ(guard.tryTake().has_value(), !c.inFlight) << c.afterMicros;
    }
}

// A hold releases only the take it came from. After 45 s a second take succeeds while the first
// holder still has its old hold; releasing that one must change nothing, or a third sale could
// start during the second.
TEST(BillingGuardTest, AHoldThatOutlivedItsGuardNeverFreesTheNextOne) {
    ScopedManualClock clock(1'000'000'000);
    BillingGuard guard;
    const auto stale = guard.tryTake();
    clock->advance(45'000);
    const auto fresh = guard.tryTake();
    ASSERT_TRUE(fresh);
    guard.release(*stale);
    EXPECT_TRUE(guard.inFlight());
    guard.release(*fresh);
    EXPECT_FALSE(guard.inFlight());
}

// The hold sets three things together: the guard, the in-flight flag and the count of sends.
// Leaving by an exception must undo all three.
TEST(BillingGuardTest, EveryWayOutOfASendGivesBackTheGuardTheFlagAndTheCount) {
    ScopedManualClock clock(1'000'000'000);
    state::ProviderContainer container;
    auto failing = [](state::ProviderContainer *c) -> QCoro::Task<> {
        GuardHold hold(*c, GuardHold::Kind::sendKot);
        EXPECT_TRUE(hold.held());
        EXPECT_TRUE(c->read(cashierSendInFlightProvider));
        EXPECT_EQ(c->read(listenerMemoryProvider)->sendsInFlight, 1);
        // The refused hold is destroyed too when the exception unwinds, so the final count of 0
        // also shows that it gave back nothing it had not taken.
        GuardHold second(*c, GuardHold::Kind::finalise);
        EXPECT_FALSE(second.held()) << "a finalise during a send does nothing";
        // Suspends first, so the exception is thrown after a resume and the hold has to live
        // across the wait.
        co_await async::delay(10);
        throw std::runtime_error("printer exploded");
    };
    EXPECT_THROW(drive(failing(&container), clock.clock()), std::runtime_error);
    EXPECT_FALSE(container.read(cashierSendInFlightProvider));
    EXPECT_EQ(container.read(listenerMemoryProvider)->sendsInFlight, 0);
    EXPECT_FALSE(container.read(billingGuardProvider)->inFlight());
}

// What goes out is the cart quantity minus the sent quantity, floored at zero: 3 in the cart with
// 2 sent gives 1, while 1 with 2 sent gives no line instead of -1.
TEST(UnsentLinesTest, OnlyUnitsTheKitchenLacksGoAndNeverANegativeQuantity) {
    // The key is taken from a line of quantity 1 yet must match carts holding 2 or 3, so quantity
    // cannot be part of it.
    const QString dal = lineKeyOf(line("dal", 1));
    struct Case {
        const char *name;
        int64_t inCart;
        int64_t sent;
        int64_t expected;  // 0: no line
    } cases[] = {
        {"raised 2 to 3", 3, 2, 1}, {"lowered below the sent", 1, 2, 0}, {"all sent", 2, 2, 0}, {"new", 2, 0, 2}};
    for (const auto &c : cases) {
        const CurrentOrder cart = cartWith({ParcelSet{{line("dal", c.inCart)}, 1}});
        const KitchenSent sent = c.sent ? KitchenSent{{dal, c.sent}} : KitchenSent{};
        const auto unsent = unsentItems(cart, sent);
        EXPECT_EQ(unsentCount(cart, sent), c.expected) << c.name;
        if (c.expected == 0) {
            EXPECT_TRUE(unsent.empty()) << c.name;
        } else {
            ASSERT_EQ(unsent.size(), 1u) << c.name;
            EXPECT_EQ(unsent[0].quantity, c.expected) << c.name;
            EXPECT_EQ(unsent[0].parcelQty, 1) << c.name;
        }
    }
}

// Lines are merged by key across sets, each weighted by its set's multiplier: dal is 1 x 1 + 1 x 2
// = 3. The tea stays a line of its own, and the results follow the order in the cart.
TEST(UnsentLinesTest, EqualLinesOfDifferentSetsCountTogether) {
    const CurrentOrder cart =
        cartWith({ParcelSet{{line("dal", 1), line("tea", 1, "no sugar")}, 1}, ParcelSet{{line("dal", 1)}, 2}});
    const auto keyed = cartByLineKey(cart);
    ASSERT_EQ(keyed.size(), 2u);
    EXPECT_EQ(keyed[0].qty, 3);
    EXPECT_EQ(keyed[1].qty, 1);
    const auto unsent = unsentItems(cart, {});
    ASSERT_EQ(unsent.size(), 2u);
    EXPECT_EQ(unsent[0].quantity, 3);
}

class OrderDocumentTest : public ::testing::Test {
protected:
    CashierOrderInput input(const QString &type) {
        CashierOrderInput in;
        in.id = cashierOrderId(1'700'000'000'123);
        in.restaurantId = "u1";
        in.now = DateTime::local(2026, 3, 14, 10, 0);
        in.waiterName = "Asha";
        in.cart = cartWith({ParcelSet{{line("dal", 2)}, 2}}, type);
        // Flattened once here, so a test that later changes the sets in the cart must rebuild
        // these lines as well.
        in.lines = in.cart.allFlattenedItems();
        in.deliveryFlatCharge = 30;
        in.deliveryOtpRequired = true;
        // Counts up from 1000, so each draw is distinct and shows its place in the sequence. It
        // captures the fixture, so the input must not outlive the test.
        in.drawCode = [this] { return QString::number(1000 + draws++); };
        return in;
    }
    int draws = 0;
};

// The delivery code is drawn first and gets 1000, the pickup pin second and gets 1001; swapping
// the draws or sharing one would fail here.
TEST_F(OrderDocumentTest, AnOwnDeliveryCarriesItsChargeAndTwoSeparateCodes) {
    CashierOrderInput in = input("Delivery");
    in.delivery = DeliveryInfo{"12 Lake Rd", "Meera", "98765"};
    const WaiterOrder order = cashierOrderDocument(in);
    EXPECT_EQ(order.id, "WO-1700000000123");
    EXPECT_EQ(order.waiterId, "cashier");
    EXPECT_EQ(order.status, OrderStatus::placed);
    EXPECT_EQ(order.deliveryCharge, 30);
    EXPECT_EQ(order.deliveryOtp, std::optional<QString>("1000"));
    EXPECT_EQ(order.pickupPin, std::optional<QString>("1001"));
    EXPECT_EQ(order.customerName, std::optional<QString>("Meera"));
    EXPECT_EQ(order.deliveryAddress, std::optional<QString>("12 Lake Rd"));
    ASSERT_EQ(order.items.size(), 1u);
    EXPECT_EQ(order.items[0].quantity, 4) << "quantity times the set's multiplier";
    EXPECT_FALSE(order.items[0].station) << "an item no longer on the menu has no station";
}

// The input still has a charge of 30 and asks for a code, so it is the channel on the cart that
// turns both off.
TEST_F(OrderDocumentTest, APartnerDeliveryHasNeitherCodeNorCharge) {
    CashierOrderInput in = input("Delivery");
    in.cart.channel = "talabat";
    in.cart.aggregatorRef = "SW-1";
    const WaiterOrder order = cashierOrderDocument(in);
    EXPECT_EQ(order.deliveryCharge, 0);
    EXPECT_FALSE(order.deliveryOtp);
    EXPECT_FALSE(order.pickupPin);
    EXPECT_EQ(order.aggregatorRef, std::optional<QString>("SW-1"));
}

// The lookup goes from the line's item id to the menu entry, from its category to the counter
// "Hot", and that counter is handed to the item to give the station. The map holds a plain
// pointer, so the menu item must outlive the call.
TEST_F(OrderDocumentTest, TheStationComesFromTheItemAndItsCategorysCounter) {
    MenuItem dal;
    dal.id = "dal";
    dal.categoryId = "mains";
    QHash<QString, const MenuItem *> menu{{"dal", &dal}};
    CashierOrderInput in = input("Parcel");
    in.menu = &menu;
    in.categoryCounters = {{"mains", "Hot"}};
    EXPECT_EQ(cashierOrderDocument(in).items[0].station, dal.stationWith(QStringLiteral("Hot")));
}

// Names are trimmed before they are judged, so one made of spaces counts as missing and the next
// source is used.
TEST(WaiterNameTest, TheShiftsCashierThenTheSignedInNameThenCashier) {
    EXPECT_EQ(cashierWaiterName(QStringLiteral(" Asha "), QStringLiteral("Owner")), "Asha");
    EXPECT_EQ(cashierWaiterName(QStringLiteral("  "), QStringLiteral(" Owner ")), "Owner");
    EXPECT_EQ(cashierWaiterName(std::nullopt, std::nullopt), "Cashier");
}

TEST(FourDigitCodeTest, DrawsStayWithinOneThousandToNineThousandNineHundredNinetyNine) {
    for (int i = 0; i < 200; ++i) {
        // Text that is not a number converts to 0 and so fails the lower bound as well.
        const int code = drawFourDigitCode().toInt();
        EXPECT_GE(code, 1000);
        EXPECT_LE(code, 9999);
    }
}

// The figures belong together: 2 x 100 is 200, 12.5% of it is 25, and the remaining 175 is both
// the total passed in and the split of 100 cash and 75 card. Amounts are formatted through the
// region, so the test does not depend on how a currency is written.
TEST(BillConfirmLinesTest, SaysTotalDiscountPaymentAndPlace) {
    CurrentOrder cart = cartWith({ParcelSet{{line("dal", 2)}, 1}}, "Dining");
    cart.tableNumber = 4;
    cart.seatNumber = 2;
    cart.discountType = "percent";
    cart.discountValue = 12.5;
    cart.paymentMethod = "Split";
    cart.splitCash = 100;
    cart.splitCard = 75;
    const BillConfirmLines lines = billConfirmLines(cart, 175, RegionConfig::uae());
    EXPECT_EQ(lines.total, "Total: " + RegionConfig::uae().money(175));
    EXPECT_EQ(lines.discount, std::optional<QString>("Discount: -" + RegionConfig::uae().money(25) + " (12.50%)"));
    EXPECT_EQ(lines.payment,
              "Payment: Split — Cash " + RegionConfig::uae().money(100) + " · Card " + RegionConfig::uae().money(75));
    EXPECT_EQ(lines.type, "Type: Dining - T4 S2");
}

}  // namespace
