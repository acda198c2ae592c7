// Bills of delivery orders on one engine: the web order's bill minted on the owner's primary till
// and the counter's bill-now share a cloud claim per order, so a till whose box has not yet
// received the other's bill still makes no second one; the payment copy onto a bill; the void of
// a cancelled order's unpaid bill.
#include "tests/features/cashier/billing/billing_fixture.h"

#include "core/database/database_service.h"
#include "features/delivery/delivery_bill_syncs.h"
#include "features/delivery/delivery_providers.h"
#include "features/delivery/delivery_services.h"
#include "features/delivery/pickup_settle.h"
#include "features/waiter/order/device_order_service.h"
#include "tests/features/delivery/biryani_order.h"
#include "tools/customer_site/web_order.h"

#include <cmath>
#include <limits>

namespace {

using namespace billing_testing;
using namespace features::delivery;

// Starts signed out. The fixture puts a session in later, which is why it is a state provider and
// not a fixed value.
inline const auto testSessionProvider = state::StateProvider<std::optional<AuthSession>>(
    QStringLiteral("deliveryTestSession"), [](state::Ref &) { return std::optional<AuthSession>(); });

// One engine plays both tills: a test changes the device id and empties the bill box to become the
// other till, while the cloud documents, claims included, stay. What a till knows locally and what
// the claims say can then differ, which is the situation most of these tests need.
class DeliveryBillsTest : public BillingWorld {
protected:
    DeliveryBillsTest() : BillingWorld(overrides()) {
        deviceId = QStringLiteral("till-1");
        AuthSession session;
        session.uid = QStringLiteral("u1");
        session.role = QStringLiteral("admin");
        // Set once the container exists. The desk session watches this provider, so services that
        // ask for it find the admin of u1, whose restaurant path the tests use.
        container.notifier(testSessionProvider).setState(std::optional<AuthSession>(session));
        openShift(shift("s1", "1"));
    }

    std::vector<state::Override> overrides() {
        return {
            deskSessionProvider.overrideWith([](state::Ref &ref) { return ref.watch(testSessionProvider); }),
            deliveryDeskServicesProvider.overrideWith([this](state::Ref &) {
                DeliveryDeskServices services;
                // Answers yes whichever device id is set, so a mint that makes no bill was stopped
                // by something else, such as a claim.
                services.isPrimaryBillingCounter = [] { return true; };
                services.billOrder = [this](WaiterOrder order, DeliveryBillRequest request) -> QCoro::Task<Bill> {
                    // Read at each call, so a test can make one mint fail and let the next
                    // succeed. The exception text is the one expected in the log.
                    if (failMint) throw std::runtime_error("printer paper jam");
                    DeliveryBillOptions options;
                    options.methodOverride = request.methodOverride;
                    options.splitCash = request.splitCash;
                    options.unattended = request.unattended;
                    auto minting = service().generateDeliveryBillFromOrder(std::move(order), std::move(options));
                    co_return co_await minting;
                };
                return services;
            }),
        };
    }

    // A web order as the ordering site writes it, then delivered by a rider with cash.
    WaiterOrder deliveredWebOrder() {
        // The order goes through the site's own code and is read back from the stored document, so
        // the tests bill what the site really writes. It is then marked delivered and stored
        // again, keeping the document and the returned order alike. The 360 collected is two
        // biryanis at 180.
        const customer_site::WebOrder web = delivery_testing::biryaniOrder();
        const QString id = run(customer_site::placeWebOrder(till.db, QStringLiteral("u1"), web));
        WaiterOrder order = WaiterOrder::fromMap(*stored("restaurants/u1/waiter_orders/" + id));
        EXPECT_EQ(order.waiterId, QStringLiteral("web_customer"));
        EXPECT_EQ(order.status, OrderStatus::awaitingAcceptance);
        order.status = OrderStatus::delivered;
        order.deliveredAt = DateTime::now();
        order.paymentMethod = QStringLiteral("Cash");
        order.collectedAmount = 360;
        put("restaurants/u1/waiter_orders/" + id, order.toMap());
        return order;
    }

    // Reads the local box only, so after clearAll it is empty even though the bill's claim still
    // exists in the cloud. Voided bills stay in the box and are filtered out here.
    std::vector<std::shared_ptr<Bill>> liveBills() const {
        std::vector<std::shared_ptr<Bill>> live;
        for (const auto &bill : DatabaseService::billsBox().values())
            if (!bill->isCancelled) live.push_back(bill);
        return live;
    }

    // Uses the same memory for the whole test, so a second mint runs with whatever the first one
    // left in it. Settling lets the work that was started finish before the assertions look.
    void mint(const WaiterOrder &order) {
        run(billCustomerDeliveries(container, {order}, memory));
        settle();
    }

    // The bill-now flow with a cashier who pays "Cash" and answers the dialog with `billAgain`.
    void billNow(const WaiterOrder &order, bool billAgain) {
        SettleUi ui;
        ui.askPayment = []() -> QCoro::Task<std::optional<PaymentChoice>> {
            co_return PaymentChoice{0, QStringLiteral("Cash")};
        };
        // The number offered is recorded, so an empty askedAbout means the cashier was never asked
        // and a filled one shows which bill the question named.
        ui.confirmBillAgain = [this, billAgain](QString number) -> QCoro::Task<bool> {
            askedAbout << number;
            co_return billAgain;
        };
        ui.requireOpenShift = [] { return true; };
        ui.mounted = [] { return true; };
        ui.message = [this](QString text, int64_t, bool) { messages << text; };
        run(collectPickup(container, ui, order, 360));
        settle();
    }

    QString &deviceId = deviceSession.id;  // the installation id the claims carry
    bool failMint = false;
    std::shared_ptr<CustomerBillMemory> memory = std::make_shared<CustomerBillMemory>();
    QStringList askedAbout;
    QStringList messages;
};

// Till 2 has no copy of the bill and can only learn of it through the claim in the cloud.
TEST_F(DeliveryBillsTest, AMintedWebOrderIsNotBilledAgainByATillThatHasNotSeenTheBill) {
    const WaiterOrder order = deliveredWebOrder();
    mint(order);
    ASSERT_EQ(liveBills().size(), 1u);
    const QString minted = liveBills().front()->billNumber;
    // The claim is stored under the order's id and holds the bill number, which is how the other
    // till can name a bill it does not have.
    EXPECT_EQ(stored("restaurants/u1/delivery_bill_claims/" + order.id)->value("billNumber").toString(), minted);

    // Till 2: its box does not hold the owner's bill yet.
    run(BillRepository().clearAll());
    deviceId = QStringLiteral("till-2");
    billNow(order, false);
    EXPECT_EQ(askedAbout, QStringList{minted});
    EXPECT_TRUE(liveBills().empty()) << "no second bill unless the cashier insists";
    // The claim makes the till ask but does not forbid: with a yes, one bill appears in the box
    // that was emptied above.
    billNow(order, true);
    EXPECT_EQ(liveBills().size(), 1u) << "\"Bill again anyway\" still bills";
}

// Three steps in a fixed order: a mint that fails, a bill made on till 2, and a second mint on
// till 1 that has to give way.
TEST_F(DeliveryBillsTest, ABillMadeNowKeepsTheMintAwayAndAFailedMintGivesTheClaimBack) {
    const WaiterOrder order = deliveredWebOrder();
    failMint = true;
    mint(order);
    EXPECT_TRUE(liveBills().empty());
    // Giving the claim back matters. Were it kept after the failure, till 2 would be asked about a
    // bill that was never made.
    EXPECT_FALSE(stored("restaurants/u1/delivery_bill_claims/" + order.id).has_value());
    EXPECT_TRUE(log.contains("[customerDeliveryBill] failed for " + order.id + ": printer paper jam"));

    failMint = false;
    deviceId = QStringLiteral("till-2");
    billNow(order, false);
    ASSERT_EQ(liveBills().size(), 1u);
    // No question was put to the cashier, which confirms that the failed mint left nothing behind.
    EXPECT_TRUE(askedAbout.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Pickup billed · ")));

    run(BillRepository().clearAll());  // the owner's till has not received till 2's bill
    deviceId = QStringLiteral("till-1");
    mint(order);
    // The box is empty and minting no longer fails, so till 2's claim is what holds this bill
    // back.
    EXPECT_TRUE(liveBills().empty());
    EXPECT_TRUE(log.contains("[customerDeliveryBill] skipped " + order.id));
}

TEST_F(DeliveryBillsTest, AnOrderWhosePriceIsNotANumberMakesNoBillAndIsLogged) {
    WaiterOrder order = deliveredWebOrder();
    // The bad price is written into the document only. Each value taken from the map is a copy, so
    // the line goes back into the list and the list back into the document; the order variable
    // keeps its good price.
    QVariantMap doc = order.toMap();
    QVariantList lines = doc.value("items").toList();
    QVariantMap first = lines.front().toMap();
    first.insert("price", std::nan(""));
    lines.front() = first;
    doc.insert("items", lines);
    put("restaurants/u1/waiter_orders/" + order.id, doc);

    // The desk's list reads the document and leaves it out, saying why.
    std::vector<std::vector<WaiterOrder>> heard;
    auto subscription = features::waiter::deviceOrderService(cloud::Firestore::instance())
                            .streamRecentDeliveries()
                            .listen([&](const std::vector<WaiterOrder> &orders) { heard.push_back(orders); },
                                    [](std::exception_ptr) {});
    settle();
    ASSERT_FALSE(heard.empty());
    // The list arrives without the order: one unreadable document must not end the stream or hide
    // the rest of the list.
    EXPECT_TRUE(heard.back().empty());
    EXPECT_TRUE(log.contains("streamRecentDeliveries: skipping malformed order " + order.id))
        << log.lines().join("\n").toStdString();

    // An order that holds one anyway is refused by billing, logged, and never billed.
    for (double wrong : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        // This skips the list and hands billing the bad price directly. Infinity is refused with
        // the same message as NaN, since neither can be added up into a total.
        WaiterOrder held = order;
        held.items.front().price = wrong;
        mint(held);
        EXPECT_TRUE(liveBills().empty());
        EXPECT_TRUE(log.contains("[billing] refused to bill order " + order.id + ": items[0].price is not a number"));
        EXPECT_FALSE(stored("restaurants/u1/delivery_bill_claims/" + order.id).has_value())
            << "the claim is given back";
    }
}

TEST_F(DeliveryBillsTest, ADeliveredOrdersPaymentReachesItsBillOnce) {
    WaiterOrder order = deliveredWebOrder();
    mint(order);
    ASSERT_EQ(liveBills().size(), 1u);
    // The bill was minted as "Cash", so the order now has something new to copy: 20 in cash and
    // 340 by card, still 360 together.
    order.paymentMethod = QStringLiteral("Split");
    order.splitCash = 20;
    order.splitCard = 340;
    // The result is the number of bills changed, which is why the same list gives 1 now and 0 the
    // second time.
    EXPECT_EQ(syncDeliveryBills(container, {order}), 1);
    settle();
    const Bill bill = *liveBills().front();
    EXPECT_EQ(bill.paymentMethod, QStringLiteral("Split"));
    EXPECT_DOUBLE_EQ(bill.splitCash, 20);
    EXPECT_DOUBLE_EQ(bill.splitCard, 340);
    EXPECT_EQ(syncDeliveryBills(container, {order}), 0) << "a repeated list changes nothing";

    // Its "Card" differs from the bill's "Split", so the 0 comes from the partner channel and not
    // from there being nothing to copy.
    WaiterOrder partner = order;
    partner.channel = QStringLiteral("talabat");
    partner.paymentMethod = QStringLiteral("Card");
    EXPECT_EQ(syncDeliveryBills(container, {partner}), 0);
    // The channel is the restaurant's own again; here the settlement method alone keeps the
    // payment off the bill.
    WaiterOrder settlement = order;
    settlement.paymentMethod = QStringLiteral("TalabatSettlement");
    EXPECT_EQ(syncDeliveryBills(container, {settlement}), 0);
}

TEST_F(DeliveryBillsTest, ACancelledOrdersUnpaidBillIsVoidedAndAPaidOneStays) {
    const WaiterOrder order = deliveredWebOrder();
    mint(order);  // "Cash" from the order
    // Only this copy is cancelled and handed to the void, so the stored order does not matter
    // here.
    WaiterOrder cancelled = order;
    cancelled.status = OrderStatus::cancelled;
    run(voidCancelledOrderBills(container, {cancelled}));
    settle();
    EXPECT_EQ(liveBills().size(), 1u) << "a collected sale is never voided automatically";

    // "Cash" counted as collected and blocked the void. Saving the same bill as "COD" makes it
    // unpaid, and the identical call then voids it.
    Bill cod = *liveBills().front();
    cod.paymentMethod = QStringLiteral("COD");
    run(BillRepository().save(cod));
    run(voidCancelledOrderBills(container, {cancelled}));
    settle();
    EXPECT_TRUE(liveBills().empty());
    // Voiding marks the bill and keeps it in the box, so it can still be read here.
    const auto voided = DatabaseService::billsBox().values().front();
    // The order names no canceller and no reason, so the bill gets these defaults; the next test
    // shows the order's own values being used when it has them.
    EXPECT_EQ(voided->cancelledBy, QStringLiteral("System"));
    EXPECT_EQ(voided->cancelReason, QStringLiteral("Order cancelled"));
}

TEST_F(DeliveryBillsTest, ACustomersCallOffOnTheSiteVoidsTheUnpaidBillInTheirNameAndOnlyTheirOrder) {
    const WaiterOrder order = deliveredWebOrder();
    mint(order);
    // The mint made this a collected "Cash" bill, which would not be voided, so it is turned into
    // an unpaid one first.
    Bill cod = *liveBills().front();
    cod.paymentMethod = QStringLiteral("COD");
    run(BillRepository().save(cod));

    const QString root = QStringLiteral("restaurants/u1");
    run(customer_site::cancelWebOrder(till.db, root, order.id, QStringLiteral(" Asha "), QStringLiteral("Ordered twice")));
    // Read back from the store so that the void works from what the site wrote, not from the order
    // held in the test.
    const WaiterOrder cancelled = WaiterOrder::fromMap(*stored(root + "/waiter_orders/" + order.id));
    EXPECT_EQ(cancelled.status, OrderStatus::cancelled);
    EXPECT_TRUE(cancelled.cancelledAt.has_value());
    EXPECT_EQ(cancelled.items.size(), order.items.size()) << "the call-off changes only its own fields";
    run(voidCancelledOrderBills(container, {cancelled}));
    settle();
    EXPECT_TRUE(liveBills().empty());
    const auto voided = DatabaseService::billsBox().values().front();
    // The site was given " Asha " with spaces; the trimmed name has to reach the bill.
    EXPECT_EQ(voided->cancelledBy, QStringLiteral("Asha"));
    EXPECT_EQ(voided->cancelReason, QStringLiteral("Ordered twice"));

    // An order that is not there stays not there; an id that names no document is refused.
    EXPECT_ANY_THROW(run(customer_site::cancelWebOrder(till.db, root, QStringLiteral("WEB-NONE"), {}, {})));
    // Cancelling must update an existing order and never create one, otherwise a mistyped id would
    // leave a document with only cancellation fields.
    EXPECT_FALSE(stored(root + "/waiter_orders/WEB-NONE").has_value());
    // A slash separates the parts of a Firestore path, so "a/b" would point somewhere other than
    // an order. It gets its own exception type.
    EXPECT_THROW(run(customer_site::cancelWebOrder(till.db, root, QStringLiteral("a/b"), {}, {})), std::invalid_argument);
    // A name of spaces counts as no name, so both fields fall back to wording that still says the
    // customer cancelled.
    const QVariantMap blank = customer_site::cancellationFields(QStringLiteral("  "), QString(), DateTime::now(),
                                                                     customer_site::restaurantZone({}));
    EXPECT_EQ(blank.value(QStringLiteral("cancelledBy")).toString(), QStringLiteral("Customer"));
    EXPECT_EQ(blank.value(QStringLiteral("cancelReason")).toString(), QStringLiteral("Cancelled by the customer"));
}

}  // namespace
