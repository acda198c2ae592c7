/*
 * Turns hand-built carts into bills through one till's billing service and checks the amounts,
 * payment fields, running numbers and shift that end up on them. A cart and its options go through
 * mint, which throws when the bill is refused, while tryMint hands the refusal back to the test.
 * Pre-bills are built from the same carts to show where they agree with a minted bill and where
 * they differ. The last tests call the session lookup directly and move the test clock by hand, so
 * its time limit is checked to the millisecond.
 */
#include "features/cashier/billing/billing_fixture.h"

#include "core/database/database_service.h"
#include "core/utils/result.h"

using namespace billing_testing;

namespace {

// GoogleTest builds a new world for each test, and its constructor resets the number allocator and
// stores a tax rate of 0, so a test that needs tax or partner channels has to store those settings
// itself.
class BillingServiceTest : public BillingWorld {};

// The flag in zone() picks between a percentage and a flat amount: 10 with true gives 18 on the
// discounted 180, 15 with false gives 15. A zone whose charge comes to zero or less adds nothing,
// and its name is left off the bill as well.
TEST_F(BillingServiceTest, TheZoneChargeIsAPercentOfTheSubtotalAfterTheDiscount) {
    struct Case {
        std::optional<Zone> zone;
        double charge;
        std::optional<QString> zoneName;
    } cases[] = {
        {zone("Patio", 10, true), 18, QStringLiteral("Patio")},  // 10 % of 200 - 20
        {zone("Roof", 15, false), 15, QStringLiteral("Roof")},
        {zone("Hall", 0, true), 0, std::nullopt},
        {zone("Hall", -5, false), 0, std::nullopt},
        {std::nullopt, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        CurrentOrder cart = cartOf({line("dal", 2, 100)});
        cart.discountType = QStringLiteral("flat");
        cart.discountValue = 20;
        GenerateBillOptions options;
        options.chargeZone = c.zone;
        const Bill bill = mint(cart, options);
        EXPECT_DOUBLE_EQ(bill.zoneCharge, c.charge) << (c.zone ? c.zone->name.toStdString() : "none");
        EXPECT_EQ(bill.zoneName, c.zoneName);
        EXPECT_DOUBLE_EQ(bill.discountAmount, 20);
        // With the tax rate at 0 the total is plain arithmetic, for example 200 - 20 + 18 = 198
        // for Patio.
        EXPECT_DOUBLE_EQ(bill.total, 200 - 20 + c.charge);
        // The pre-bill gets its zone as an argument instead of through the options, and must reach
        // the same charge and name as the minted bill.
        const Bill proforma = service().buildProformaBill(cart, c.zone);
        EXPECT_DOUBLE_EQ(proforma.zoneCharge, c.charge);
        EXPECT_EQ(proforma.zoneName, c.zoneName);
    }
}

// Credit is held between 0 and the total, cash is cut to what credit leaves, and the card part is
// worked out, not read from the cart: of 100 with credit 50 and cash 80, cash becomes 50 and the
// card 0, despite the 999 entered. The override decides whether the bill is split at all, so Card
// over a Split cart gives empty parts.
TEST_F(BillingServiceTest, SplitPartsTakeCreditFirstThenCashAndTheCardTheRest) {
    struct Case {
        std::optional<QString> cartMethod;
        std::optional<QString> override;
        double credit, cash, card;  // on the cart
        SplitParts parts;
    } cases[] = {
        {"Split", {}, 50, 80, 999, {.cash = 50, .card = 0, .credit = 50}},
        {"Split", {}, 150, 80, 0, {.cash = 0, .card = 0, .credit = 100}},
        {"Split", {}, -5, 80, 0, {.cash = 80, .card = 20, .credit = 0}},
        {"Cash", QStringLiteral("Split"), 10, 20, 0, {.cash = 20, .card = 70, .credit = 10}},
        {"Split", QStringLiteral("Card"), 10, 20, 0, {}},
        {"Cash", {}, 10, 20, 0, {}},
    };
    for (const Case &c : cases) {
        // The cart can stay empty because splitParts is given the total, 100, as an argument.
        CurrentOrder cart = cartOf({}, c.cartMethod);
        cart.splitCredit = c.credit;
        cart.splitCash = c.cash;
        cart.splitCard = c.card;
        EXPECT_EQ(BillingService::splitParts(cart, c.override, 100), c.parts) << c.credit << " " << c.cash;
    }
    // The same rule through a whole mint: of a total of 100, credit takes 30 and cash 50, which
    // leaves 20 for the card although no card amount is set.
    CurrentOrder cart = cartOf({line("tea", 1, 100)}, QStringLiteral("Split"));
    cart.splitCredit = 30;
    cart.splitCash = 50;
    const Bill bill = mint(cart);
    // The extra parentheses keep the macro from reading the commas inside the braces as separate
    // arguments.
    EXPECT_EQ((SplitParts{bill.splitCash, bill.splitCard, bill.splitCredit}),
              (SplitParts{.cash = 50, .card = 20, .credit = 30}));
}

TEST_F(BillingServiceTest, ThePaymentMethodFollowsPartnerThenOverrideThenCart) {
    storeSettings([](RestaurantSettings &s) {
        // A rate of 0 counts as no commission: deliveroo bills carry an empty rate, talabat bills
        // 18.
        s.channelCommission = {QStringLiteral("talabat:18"), QStringLiteral("deliveroo:0")};
    });
    struct Case {
        std::optional<QString> channel;
        std::optional<QString> override;
        std::optional<QString> cartMethod;
        QString method;
        std::optional<double> commission;
        std::optional<QString> loyaltyPhone;
    } cases[] = {
        {QStringLiteral("talabat"), QStringLiteral("Card"), QStringLiteral("Cash"), "TalabatSettlement", 18,
         std::nullopt},
        {QStringLiteral("deliveroo"), {}, {}, "DeliverooSettlement", std::nullopt, std::nullopt},
        {{}, QStringLiteral("Card"), QStringLiteral("Cash"), "Card", std::nullopt, QStringLiteral("98765")},
        {{}, {}, QStringLiteral("UPI"), "UPI", std::nullopt, QStringLiteral("98765")},
    };
    for (const Case &c : cases) {
        CurrentOrder cart = cartOf({line("dal", 1, 100)}, c.cartMethod);
        if (c.channel) cart.orderType = QStringLiteral("Delivery");
        cart.channel = c.channel;
        cart.aggregatorRef = QStringLiteral("ref-1");
        // Each cart carries the phone, so its absence on the two partner rows shows that the
        // service drops it for partner orders.
        cart.loyaltyPhone = QStringLiteral("98765");
        GenerateBillOptions options;
        options.paymentMethodOverride = c.override;
        const Bill bill = mint(cart, options);
        EXPECT_EQ(bill.paymentMethod, c.method);
        EXPECT_EQ(bill.commissionRate, c.commission) << c.method.toStdString();
        EXPECT_EQ(bill.loyaltyPhone, c.loyaltyPhone) << c.method.toStdString();
    }
}

// The numbers run n, n + 1, n + 2 over the three minted bills. A refused cart or a pre-bill that
// used up a number would leave a gap between two of them.
TEST_F(BillingServiceTest, ACartWithoutAnyMethodIsRefusedBeforeItsNumberIsTaken) {
    const Bill first = mint(cartOf({line("tea", 1, 10)}));
    const utils::Result<Bill> refused = tryMint(cartOf({line("tea", 1, 10)}, std::nullopt));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message(), kBillFailed) << "the counter shows the short message, not the cause";
    const Bill second = mint(cartOf({line("tea", 1, 10)}));
    EXPECT_EQ(runningNumber(second.billNumber), runningNumber(first.billNumber) + 1) << "no gap in the series";
    // Two bills in the box, not three: the refused one was not stored.
    EXPECT_EQ(DatabaseService::billsBox().count(), 2u);

    // A pre-bill takes no number either.
    const Bill proforma = service().buildProformaBill(cartOf({line("tea", 1, 10)}));
    EXPECT_TRUE(proforma.billNumber.isEmpty());
    EXPECT_TRUE(proforma.paymentMethod.isEmpty());
    EXPECT_EQ(runningNumber(mint(cartOf({line("tea", 1, 10)})).billNumber), runningNumber(second.billNumber) + 1);
    EXPECT_EQ(DatabaseService::billsBox().count(), 3u);
}

// The first half mints a whole cart with untidy texts, the second a split group of the same cart
// through the overrides.
TEST_F(BillingServiceTest, FieldRulesOfACartBill) {
    CurrentOrder cart = cartOf({line("tea", 2, 50)});
    cart.discountType = QStringLiteral("loyalty");
    cart.discountValue = 0;
    cart.discountReason = QStringLiteral("card full");
    cart.tipAmount = 7;
    cart.tableNumber = 4;
    cart.seatNumber = 2;
    cart.orderType = QStringLiteral("Dining");

    GenerateBillOptions options;
    // The order id is trimmed, whereas the delivery code keeps its leading space; further down,
    // blanks alone leave both fields empty.
    options.orderId = QStringLiteral("  12, 13 ");
    options.deliveryOtp = QStringLiteral(" 4821");
    // An empty address becomes no address, and the name loses its outer spaces. The buyer's name
    // below keeps them.
    options.delivery = BillDelivery{QString(), QStringLiteral("  Ravi "), QStringLiteral("555")};
    options.buyer = BillBuyer{QStringLiteral("Dock 4"), QStringLiteral(" Acme "), QString()};
    options.kitchenOrderId = QStringLiteral("k1");
    options.cardBrand = QStringLiteral("Visa");
    Bill bill = mint(cart, options);
    EXPECT_EQ(bill.discountType, QStringLiteral("loyalty")) << "a loyalty type stays at amount 0";
    EXPECT_EQ(bill.discountReason, std::nullopt);
    EXPECT_DOUBLE_EQ(bill.tipAmount, 7);
    EXPECT_EQ(bill.orderId, QStringLiteral("12, 13"));
    EXPECT_EQ(bill.deliveryOtp, QStringLiteral(" 4821"));
    EXPECT_EQ(bill.deliveryAddress, std::nullopt);
    EXPECT_EQ(bill.customerName, QStringLiteral("Ravi"));
    EXPECT_EQ(bill.customerPhone, QStringLiteral("555"));
    EXPECT_EQ(bill.buyerName, QStringLiteral(" Acme "));
    EXPECT_EQ(bill.buyerTrn, std::nullopt);
    EXPECT_EQ(bill.buyerAddress, QStringLiteral("Dock 4"));
    EXPECT_EQ(bill.kitchenOrderId, QStringLiteral("k1"));
    EXPECT_EQ(bill.cardBrand, QStringLiteral("Visa"));
    EXPECT_EQ((std::pair{bill.tableNumber, bill.seatNumber}),
              (std::pair{std::optional<int64_t>(4), std::optional<int64_t>(2)}));
    EXPECT_EQ(bill.counterId, std::nullopt) << "one counter";
    EXPECT_EQ(bill.sessionId, std::nullopt) << "no shift, and no wait for one";
    EXPECT_EQ(service().buildProformaBill(cart).discountType, std::nullopt) << "no loyalty exception on a pre-bill";

    options = {};
    options.orderId = QStringLiteral("   ");
    options.deliveryOtp = QStringLiteral("  ");
    // The override replaces the cart's lines, so the subtotal is 50 instead of 100 and the total
    // 50 - 5 + 3 = 48.
    options.itemsOverride = std::vector<BillItem>{line("tea", 1, 50)};
    options.discountOverride = 5;
    options.zoneChargeOverride = 3;
    SettingsRepository().getSettings()->billingCounters = 2;  // in place, as the counter setting does
    // With two counters set and a shift open, the bill takes its counter, session and staff name
    // from that shift.
    openShift(shift("s9", "1"));
    bill = mint(cart, options);
    EXPECT_EQ(bill.orderId, std::nullopt);
    EXPECT_EQ(bill.deliveryOtp, std::nullopt);
    EXPECT_DOUBLE_EQ(bill.tipAmount, 0) << "no tip on a split group";
    EXPECT_DOUBLE_EQ(bill.subtotal, 50);
    EXPECT_DOUBLE_EQ(bill.total, 50 - 5 + 3);
    EXPECT_EQ(bill.counterId, QStringLiteral("1"));
    EXPECT_EQ(bill.sessionId, QStringLiteral("s9"));
    EXPECT_EQ(bill.staffName, QStringLiteral("Asha"));
}

TEST_F(BillingServiceTest, VatInclusiveFollowsTheCartsChannel) {
    storeSettings([](RestaurantSettings &s) {
        s.country = QStringLiteral("AE");
        s.gstPercentage = 5;
        s.vatInclusive = false;
        s.channelVatMode = {QStringLiteral("talabat:1")};
    });
    CurrentOrder cart = cartOf({line("shawarma", 1, 105)});
    EXPECT_FALSE(mint(cart).vatInclusive);
    cart.orderType = QStringLiteral("Delivery");
    cart.channel = QStringLiteral("talabat");
    cart.aggregatorRef = QStringLiteral("T1");
    const Bill bill = mint(cart);
    EXPECT_TRUE(bill.vatInclusive);
    // The 5 % is already inside the price; added on top, it would push the total above 105.
    EXPECT_DOUBLE_EQ(bill.total, 105);
}

TEST_F(BillingServiceTest, ASecondDeviceReceivesTheSavedBill) {
    const Bill bill = mint(cartOf({line("tea", 3, 20)}));
    // The saved bill has to reach the engine before its stored copy is read there.
    settle();
    const auto stored = this->stored(QStringLiteral("restaurants/u1/bills/") + bill.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("billNumber").toString(), bill.billNumber);
    EXPECT_TRUE(BillRepository().getById(bill.id));

    testing_support::EngineDevice other = device();
    auto read = other.db.doc(QStringLiteral("restaurants/u1/bills/") + bill.id).get();
    const cloud::DocumentSnapshot snap = run(std::move(read));
    ASSERT_TRUE(snap.exists());
    EXPECT_DOUBLE_EQ(snap.data().value("total").toDouble(), 60);
}

// The service's session id, once resolved, into `out`.
QCoro::Task<> resolveInto(BillingService *service, std::optional<std::optional<QString>> *out) {
    // The task sits in a local of this coroutine, so it lives until the await is over.
    auto resolving = service->resolveSessionId();
    *out = co_await resolving;
}

TEST_F(BillingServiceTest, TheSessionWaitIsBoundedAtThreeSeconds) {
    // The outer optional is empty while the lookup is still waiting; the inner one is empty when
    // it has ended without a session.
    std::optional<std::optional<QString>> got;
    auto task = resolveInto(&service(), &got);
    advance(2999);
    EXPECT_FALSE(got);
    // A shift that arrives during the wait ends it at once, with no further advance of the clock.
    shifts.add(shift("s1", "1"));
    settle();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, QStringLiteral("s1"));
    // The coroutine writes through a pointer to got, so it is run to its end while got still
    // exists.
    run(std::move(task));
}

TEST_F(BillingServiceTest, WithoutAnyShiftValueTheWaitEndsAfterThreeSeconds) {
    std::optional<std::optional<QString>> got;
    auto task = resolveInto(&service(), &got);
    advance(2999);
    EXPECT_FALSE(got);
    // This is the 3000th millisecond, the one that ends the wait.
    advance(1);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, std::nullopt);
    run(std::move(task));
}

TEST_F(BillingServiceTest, AnUnattendedBillFallsBackToTheLowestCountersOpenShift) {
    SettingsRepository().getSettings()->billingCounters = 3;  // in place, as the counter setting does
    // This delivers a value that says no shift is open here, which is different from no value
    // having come yet.
    openShift(std::nullopt);
    // Counter 2 is written first, so picking the first record written would give s2 instead of the
    // expected s1.
    for (const CashSession &s : {shift("s2", "2"), shift("s1", "1")})
        put(QStringLiteral("restaurants/u1/cash_sessions/") + s.sessionId, s.toMap());
    const RestaurantSettings settings = *SettingsRepository().getSettings();
    EXPECT_EQ(run(service().resolveUnattendedShift(settings)),
              (UnattendedShift{QStringLiteral("1"), QStringLiteral("s1")}));

    // Both shifts are still stored, yet with the counter setting at 0 neither is used and the
    // result stays empty.
    SettingsRepository().getSettings()->billingCounters = 0;  // in place, as the counter setting does
    EXPECT_EQ(run(service().resolveUnattendedShift(*SettingsRepository().getSettings())), (UnattendedShift{}));
}

}  // namespace
