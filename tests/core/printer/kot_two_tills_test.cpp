/*
 * Runs two auto-print listeners against the real claim logic of the order service on a shared
 * in-process cloud, to show that a new order gives one ticket between them. Each till has its own
 * loopback printer and acts as its own device. Orders are stored in the cloud, read back as one
 * list and handed to both listeners, so a claim written by one till is visible to the other in the
 * next list.
 */
#include "core/printer/kot_auto_print.h"
#include "core/utils/async.h"
#include "features/waiter/order/order_world.h"
#include "platform/network_printer_link.h"
#include "support/fake_printer_links.h"
#include "support/local_boxes.h"
#include "support/loopback_printer.h"

using features::waiter::WaiterOrderService;
using order_testing::kOrders;
using testing_support::LoopbackPrinter;

namespace {

// Two tills of one restaurant on one in-process cloud, each with its own printer and listener.
class TwoTills : public order_testing::OrderWorld {
protected:
    // device points to one of OrderWorld's devices and is not owned. The listener is declared
    // last, so it is destroyed before the printer and the paper it prints to.
    struct Till {
        QString id;
        order_testing::Device *device;
        std::unique_ptr<LoopbackPrinter> paper = std::make_unique<LoopbackPrinter>();
        std::shared_ptr<PrinterServiceNotifier> printer;
        std::unique_ptr<KotAutoPrinter> listener;
        int tickets() const { return paper->connections() - 1; }  // less the connect test
    };

    testing_support::LocalBoxes boxes;
    Till a{"till-A", &till};
    Till b{"till-155", &tablet};  // the same claim delay as till-A

    void SetUp() override {
        kot_claims::resetForTests();
        PrinterServiceNotifier::resetCoolOffForTests();
        // The hooks copy the pointer t, so it stays valid after the loop; it refers to the members
        // a and b, which live as long as the fixture.
        for (Till *t : {&a, &b}) {
            t->printer = std::make_shared<PrinterServiceNotifier>(
                PrinterLinks{std::make_shared<TcpPrinterLink>(), nullptr, nullptr, nullptr}, false);
            ASSERT_TRUE(drive(t->printer->connectWifiPrinter("127.0.0.1", t->paper->port()), clock.clock()));
            KotAutoPrintEnv env;
            env.claim = [this, t](QString id, QString device) -> QCoro::Task<KotClaimAnswer> {
                // use() switches the current device for both tills, so the claim is started right
                // after it, before any suspension. Awaiting comes afterwards, when the other till
                // may have switched the device again.
                use(*t->device);
                auto claiming = service().claimKotPrinted(id, device);
                const auto answer = co_await claiming;
                // An answer that is neither held nor refused counts as assumed, which does not
                // print here because no device is named for the shop.
                co_return answer == features::waiter::KotClaim::held      ? KotClaimAnswer::held
                          : answer == features::waiter::KotClaim::refused ? KotClaimAnswer::refused
                                                                          : KotClaimAnswer::assumed;
            };
            env.release = [this, t](QString id, QString device) {
                use(*t->device);
                async::fireAndForget(service().releaseKotClaim(id, device), "KOT");
            };
            env.deviceId = [t] { return t->id; };
            env.shopKotDeviceId = [] { return QString(); };
            // Both tills print over the network, where a waiter would be barred; a cashier may
            // print.
            env.role = [] { return std::optional<QString>(QString("cashier")); };
            env.zoneName = [](int64_t) -> std::optional<QString> { return std::nullopt; };
            env.settings = [t] {
                RestaurantSettings s;
                s.restaurantName = "Spice Route";
                s.printerAddress = "127.0.0.1:" + QString::number(t->paper->port());
                return s;
            };
            env.printer = [t] { return t->printer; };
            t->listener = std::make_unique<KotAutoPrinter>(std::move(env));
        }
    }

    // The active orders as the engine holds them, delivered to both listeners at the same instant.
    void deliverToBoth() {
        std::vector<WaiterOrder> orders;
        for (const QString &id : {QString("o1"), QString("o2")}) {
            if (auto doc = stored(kOrders + "/" + id)) {
                WaiterOrder o = WaiterOrder::fromMap(*doc);
                o.id = id;
                orders.push_back(o);
            }
        }
        a.listener->onList(orders);
        b.listener->onList(orders);
        for (int i = 0; i < 10; ++i) {
            settle();
            spin(50);
        }
    }
    // The number is set at once, so the wait for an order number does not blur the timing.
    void placeOrder(const QString &id) {
        WaiterOrder o = order_testing::order(id);
        o.orderNumber = "7";
        put(o);
    }
};

}  // namespace

// The equal delays are asserted first, since the test would prove little if one till were simply
// earlier.
TEST_F(TwoTills, EachNewOrderPrintsExactlyOnceEvenWithEqualClaimDelays) {
    ASSERT_EQ(claimJitterMs(a.id), claimJitterMs(b.id));
    deliverToBoth();  // primes both with nothing
    placeOrder("o1");
    deliverToBoth();  // both start their hold at the same instant
    clock->advance(claimJitterMs(a.id));
    deliverToBoth();  // both claim at once; the cloud lets one through
    EXPECT_EQ(a.tickets() + b.tickets(), 1);
    const QString holder = storedOrder("o1").value("kotPrintedBy").toString();
    EXPECT_EQ(holder, a.tickets() == 1 ? a.id : b.id);

    // After o1 the total must grow by one and no more in four rounds of 700 ms, which also catches
    // the losing till printing o1 late.
    placeOrder("o2");
    for (int round = 0; round < 4; ++round) {
        deliverToBoth();
        clock->advance(700);
    }
    EXPECT_EQ(a.tickets() + b.tickets(), 2);
    EXPECT_FALSE(storedOrder("o2").value("kotPrintedBy").toString().isEmpty());
}
