/*
 * Checks how BillingService turns kitchen orders into bills through its two entry points: one
 * joins the closed rounds of a seat, the other bills a single delivery or pickup order. Each test
 * builds WaiterOrder values by hand, runs the call to its end and compares fields of the returned
 * Bill. The orders go in as plain values, so no listener or cloud claim takes part. The last test
 * swaps in its own container to catch what is written to the credit book.
 */
#include "features/cashier/billing/billing_fixture.h"

#include "core/utils/result.h"
using namespace billing_testing;

namespace {

class BillsFromKitchenTest : public BillingWorld {
protected:
    BillsFromKitchenTest() { openShift(std::nullopt); }  // no shift open: the look-up answers at once

    // A failed result is thrown with its cause, so the test stops there and names the reason
    // instead of reading a value that does not exist.
    Bill closeSeat(std::vector<WaiterOrder> rounds, std::optional<Zone> zone = std::nullopt) {
        utils::Result<Bill> minted = run(service().generateBillFromClosedOrders(std::move(rounds), std::move(zone)));
        if (!minted) throw std::runtime_error(minted.failure().cause.toStdString());
        return std::move(minted).value();
    }
    Bill deliver(WaiterOrder order, DeliveryBillOptions options = {}) {
        return run(service().generateDeliveryBillFromOrder(std::move(order), std::move(options)));
    }
};

TEST_F(BillsFromKitchenTest, RoundsMergeNewestFirstAndTheBillTakesTheCloseTime) {
    WaiterOrder older = round("r1", 0, {kitchenLine("tea", 2, 10), kitchenLine("dal", 1, 80)});
    WaiterOrder newer =
        round("r2", 20, {kitchenLine("tea", 1, 12), kitchenLine("tea", 1, 12, QStringLiteral("no sugar"))});
    newer.updatedAt = DateTime::local(2026, 3, 14, 10, 45);
    older.updatedAt = DateTime::local(2026, 3, 14, 10, 30);
    newer.orderNumber = QStringLiteral("R1 ");  // same number as the older round once trimmed
    advance(600'000);                           // minted ten minutes after the close

    const Bill bill = closeSeat({newer, older}, zone("Patio", 10, true));
    ASSERT_EQ(bill.items.size(), 3u);
    EXPECT_EQ(bill.items[0].menuItemId, "tea");
    // Quantities add up over the rounds, 1 + 2 = 3, for lines with the same item and no note. The
    // "no sugar" tea keeps a line of its own, since merging it would lose the note.
    EXPECT_EQ(bill.items[0].quantity, 3);
    EXPECT_DOUBLE_EQ(bill.items[0].price, 12) << "the newest round's price for the whole quantity";
    EXPECT_EQ(bill.items[1].note, QStringLiteral("no sugar"));
    EXPECT_EQ(bill.items[2].menuItemId, "dal");
    // 3 × 12 for the merged tea, 12 for the noted one and 80 for the dal make 128, the base of the
    // 12.8 zone charge.
    EXPECT_DOUBLE_EQ(bill.subtotal, 36 + 12 + 80);
    EXPECT_DOUBLE_EQ(bill.zoneCharge, 12.8) << "10 % of the subtotal: no discount on this path";
    EXPECT_EQ(bill.zoneName, QStringLiteral("Patio"));
    EXPECT_EQ(bill.dateTime, DateTime::local(2026, 3, 14, 10, 45));
    EXPECT_EQ(bill.orderId, QStringLiteral("R1"));
    EXPECT_EQ(bill.kitchenOrderId, QStringLiteral("batch-1"));
    EXPECT_EQ(bill.orderType, QStringLiteral("Dining"));
    EXPECT_EQ(bill.tableNumber, 3);
    EXPECT_TRUE(BillRepository().getById(bill.id));
}

// Each bill comes to 100. A split keeps its cash part between 0 and the total and puts the rest on
// card: 500 gives 100 and 0, -5 gives 0 and 100, 30 gives 30 and 70. Blank and Card rounds must
// leave both parts at 0 although they still carry a cash part of 30.
TEST_F(BillsFromKitchenTest, PaymentAndSplitOfTheFirstRound) {
    struct Case {
        QString method;
        double splitCash;
        QString billed;
        double cash, card;
    } cases[] = {
        {"Split", 500, "Split", 100, 0}, {"Split", -5, "Split", 0, 100}, {"Split", 30, "Split", 30, 70},
        {"  ", 30, "Cash", 0, 0},        {" Card ", 30, "Card", 0, 0},
    };
    for (const Case &c : cases) {
        WaiterOrder first = round("r1", 0, {kitchenLine("thali", 1, 100)}, QString(), c.method);
        first.splitCash = c.splitCash;
        const Bill bill = closeSeat({first});
        EXPECT_EQ(bill.paymentMethod, c.billed);
        EXPECT_EQ((std::pair{bill.splitCash, bill.splitCard}), (std::pair{c.cash, c.card})) << c.method.toStdString();
        EXPECT_EQ(bill.kitchenOrderId, QStringLiteral("r1")) << "no batch id: the round's own id";
    }
}

TEST_F(BillsFromKitchenTest, ACounterParcelBatchBillsParcelWithoutTableOrZone) {
    WaiterOrder parcel = round("p1", 0, {kitchenLine("tea", 1, 10)});
    parcel.orderType = QStringLiteral("Parcel");
    // Zero means no table or seat on the order; the bill must hold an empty optional and not a 0.
    parcel.tableNumber = 0;
    parcel.seatNumber = 0;
    const Bill bill = closeSeat({parcel});
    EXPECT_EQ(bill.orderType, QStringLiteral("Parcel"));
    EXPECT_EQ(bill.tableNumber, std::nullopt);
    EXPECT_EQ(bill.seatNumber, std::nullopt);
    EXPECT_EQ(bill.zoneName, std::nullopt);
}

TEST_F(BillsFromKitchenTest, DeliveryBillFieldRules) {
    storeSettings([](RestaurantSettings &s) { s.channelCommission = {QStringLiteral("careem:20")}; });
    WaiterOrder order =
        round("d1", 5, {kitchenLine("biryani", 2, 150), kitchenLine("biryani", 1, 150)}, QString(), QString());
    order.orderType = QStringLiteral("Delivery");
    order.paymentMethod = std::nullopt;
    order.deliveryCharge = 30;
    order.customerName = QStringLiteral(" Meera ");
    order.customerPhone = QStringLiteral("999");
    order.deliveryAddress = QStringLiteral("12 Lake Rd");
    order.isPickup = true;

    Bill bill = deliver(order);
    EXPECT_EQ(bill.paymentMethod, QStringLiteral("COD"));
    EXPECT_EQ(bill.items.size(), 2u) << "lines one for one";
    EXPECT_DOUBLE_EQ(bill.total, 480);
    EXPECT_EQ(bill.dateTime, order.createdAt);
    EXPECT_EQ(bill.customerName, QStringLiteral("Meera"));
    EXPECT_EQ(bill.kitchenOrderId, QStringLiteral("d1"));
    EXPECT_TRUE(bill.isPickup);
    EXPECT_EQ(bill.orderId, QStringLiteral("D1"));

    order.channel = QStringLiteral("careem");
    order.channelOrderId = QStringLiteral("Z-77");
    DeliveryBillOptions options;
    // The channel wins over this override: with careem set, the method is CareemSettlement and not
    // Cash. The rate of 20 comes from the careem:20 setting.
    options.methodOverride = QStringLiteral("Cash");
    bill = deliver(order, options);
    EXPECT_EQ(bill.paymentMethod, QStringLiteral("CareemSettlement"));
    EXPECT_EQ(bill.aggregatorRef, QStringLiteral("Z-77"));
    EXPECT_EQ(bill.commissionRate, 20);

    // Without a channel the order's own method counts again, and the split is taken from the full
    // 3 × 150 + 30 = 480, so 100 in cash leaves 380 for the card.
    order.channel = std::nullopt;
    order.paymentMethod = QStringLiteral("Split");
    order.splitCash = 100;
    bill = deliver(order);
    EXPECT_EQ((std::pair{bill.splitCash, bill.splitCard}), (std::pair{100.0, 380.0})) << "the order's own cash part";
}

TEST_F(BillsFromKitchenTest, ACreditPickupRecordsItsCreditOnlyAboveZero) {
    std::vector<std::pair<QString, double>> entries;
    // This container answers at once with no shift and puts a recorder in place of the credit
    // book. The recorder refers to entries, which is therefore declared first and outlives the
    // service.
    state::ProviderContainer withBook({
        features::dayclose::currentCashSessionProvider.overrideWith(
            [](state::Ref &) { return state::Stream<Shift>::value(std::nullopt); }),
        addCreditForCustomerProvider.overrideWithValue(
            AddCreditForCustomer([&entries](QString name, QString, QString note, double amount) -> QCoro::Task<> {
                entries.emplace_back(name + QLatin1Char('/') + note, amount);
                co_return;
            })),
    });
    BillingService service(withBook);
    DeliveryBillOptions options;
    options.methodOverride = QStringLiteral("Credit");
    options.creditCustomer = CreditCustomer{QStringLiteral("Pickup"), QString()};
    WaiterOrder order = round("d1", 5, {kitchenLine("tea", 1, 40)});
    run(service.generateDeliveryBillFromOrder(order, options));
    // A free line brings the total to 0, so this second bill must add no credit; the one entry
    // left is the 40 of the first.
    order.items = {kitchenLine("water", 1, 0)};
    run(service.generateDeliveryBillFromOrder(order, options));
    settle();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], (std::pair<QString, double>{QStringLiteral("Pickup/Pickup #D1"), 40}));
}

}  // namespace
