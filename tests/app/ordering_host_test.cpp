// The ordering host from the server to the printed sticker and back to the site: the server
// names the host in its shared configuration, a device takes it at sign-in, a table sticker
// printed then carries it, zbarimg reads the sticker, and the ordering site, handed that link as
// it is, places the order for that table.
#include "models/ordering_host.h"
#include "app/ordering_host_sync.h"
#include "cloud/server/app/register_services.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/printer/esc_pos_generator.h"
#include "models/staff.h"
#include "models/waiter_order.h"
#include "support/engine_world.h"
#include "tests/core/printer/band_reader.h"
#include "tools/customer_site/join_link.h"
#include "tools/customer_site/printed_link.h"
#include "tools/customer_site/web_order.h"

#include <gtest/gtest.h>

namespace {

// Two devices share one engine: the till takes the host and prints, and the site places the order
// through its own database. What one writes is therefore seen by the other only through the
// engine.
class OrderingHostTest : public testing_support::EngineWorld {
protected:
    // The clock starts at noon on a fixed local day, given to the base in microseconds since the
    // epoch.
    OrderingHostTest() : EngineWorld(DateTime::local(2026, 12, 28, 12).microsecondsSinceEpoch()) {
        till = device();
        site = device();
        use(till);
        gateway = gatewayOf(till);
    }
    ~OrderingHostTest() override {
        // The host and the store are shared by the whole process, so both are put back for the
        // next test. A destructor's body runs before the members are destroyed, so the service
        // lets go of the store while the gateway still exists.
        FirebaseService::setStore(nullptr);
        ordering_host::setHost(QString());
    }

    testing_support::EngineDevice till;
    testing_support::EngineDevice site;
    // Declared last and so destroyed first, before the devices it was made from.
    std::unique_ptr<firebase::ClientCloudStore> gateway;
};

}  // namespace

// Each step works on the result of the one before: the published host goes into the table's link,
// the link into the sticker, the scanned text into the parsed link, and its table and keys into
// the order. A wrong host or table number anywhere would show in the checks that follow.
TEST_F(OrderingHostTest, AStickerPrintedAfterSignInLeadsTheCustomerToTheirTable) {
    cloud::server::publishOrderingHost(*engine, QStringLiteral("order.spice-route.test"));
    // Publishing changes only the engine's side; the device has the new host once this has run.
    run(takeOrderingHost());
    EXPECT_EQ(ordering_host::host(), QStringLiteral("order.spice-route.test"));

    RestaurantTable table;
    table.number = 12;
    RestaurantSettings settings;
    settings.restaurantName = QStringLiteral("Spice Route");
    settings.paperWidth = 80;
    const QByteArray sticker =
        run(EscPosGenerator::generateQrSticker(table.customerUrl(QStringLiteral("u1"), std::nullopt),
                                               settings.restaurantName, 4, settings, QStringLiteral("Table 12"), 12));
    const QList<BandRun> runs = readBandRuns(sticker);
    // Exactly one image band is expected, and runs[0] below relies on it.
    ASSERT_EQ(runs.size(), 1);
    const QString scanned = zbarDecode(runs[0].image).trimmed();
    // The link is the published host, then restaurant u1 and table 12. No business was given, so
    // there is no b parameter. Trimming drops the line end that zbarimg prints after a code.
    EXPECT_EQ(scanned, QStringLiteral("https://order.spice-route.test/o/u1/t/12"));

    // The customer's phone opens it on the site.
    const std::optional<customer_site::PrintedLink> link = customer_site::readPrintedLink(scanned);
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->kind, customer_site::PrintedLink::Kind::table);
    customer_site::WebOrder order;
    // The table comes from the scanned link and not from the number 12 above, so the check on the
    // arrived order covers the sticker too.
    order.tableNumber = link->tableNumber;
    order.lines = {{QStringLiteral("Masala Chai"), 30, 2, {}, {}}};
    const QString id = run(customer_site::placeWebOrderAt(
        site.db, *customer_site::restaurantRoot(link->restaurantKey, link->businessId), link->restaurantKey, order));
    // The new variable hides the fixture's method of the same name from its own initializer on, so
    // this-> is needed to reach the method.
    const std::optional<QVariantMap> stored = this->stored(QStringLiteral("restaurants/u1/waiter_orders/") + id);
    ASSERT_TRUE(stored.has_value());
    const WaiterOrder arrived = WaiterOrder::fromMap(*stored);
    EXPECT_EQ(arrived.tableNumber, 12);
    // The web order was given only a table and lines; the type, status and waiter id checked here
    // were filled in on the way to the store.
    EXPECT_EQ(arrived.orderType, QStringLiteral("Dining"));
    EXPECT_EQ(arrived.status, OrderStatus::placed);
    EXPECT_EQ(arrived.waiterId, QStringLiteral("web_customer"));

    // A server that names no host sends the devices back to the built-in one.
    cloud::server::publishOrderingHost(*engine, QString());
    run(takeOrderingHost());
    EXPECT_EQ(ordering_host::host(), ordering_host::defaultHost());
}

// Runs a table of links through readPrintedLink. An accepted link must give the kind and all its
// parts, with unused ones left empty or 0; a refused one must give no value at all.
TEST(PrintedLink, EachPrintedKindIsReadAndAnythingElseRefused) {
    using Kind = customer_site::PrintedLink::Kind;
    struct Case {
        const char *url;
        // No kind means that the link must be refused, and the fields after it are then not
        // compared.
        std::optional<Kind> kind;
        // Holds the decoded name: b=Main%20Branch in the link must come back as "Main Branch".
        const char *business;
        // 0 stands for no table, as in the join and parcel links, and a printed t/0 is refused.
        int64_t table;
        const char *bill;
    } cases[] = {
        {"https://order.example.test/o/u1/t/7", Kind::table, "", 7, ""},
        {"https://order.example.test/o/u1/t/7?b=Main%20Branch", Kind::table, "Main Branch", 7, ""},
        {"https://order.example.test/o/u1/j/bill-42", Kind::join, "", 0, "bill-42"},
        {"https://order.example.test/o/u1/delivery?b=b2", Kind::delivery, "b2", 0, ""},
        {"https://order.example.test/o/u1/parcel", Kind::parcel, "", 0, ""},
        {"https://order.example.test/o/u1/t/0", std::nullopt, "", 0, ""},
        {"https://order.example.test/o/u1/t/seven", std::nullopt, "", 0, ""},
        {"https://order.example.test/x/u1/t/7", std::nullopt, "", 0, ""},
        {"upi://pay?pa=x", std::nullopt, "", 0, ""},
        {"not a link", std::nullopt, "", 0, ""},
    };
    for (const Case &c : cases) {
        const auto link = customer_site::readPrintedLink(QString::fromLatin1(c.url));
        // Both must be present or both absent, so after this line *c.kind can be read whenever
        // there is a link.
        ASSERT_EQ(link.has_value(), c.kind.has_value()) << c.url;
        if (!link) continue;
        EXPECT_EQ(link->kind, *c.kind) << c.url;
        EXPECT_EQ(link->restaurantKey, QStringLiteral("u1")) << c.url;
        EXPECT_EQ(link->businessId, QString::fromLatin1(c.business)) << c.url;
        EXPECT_EQ(link->tableNumber, c.table) << c.url;
        EXPECT_EQ(link->billId, QString::fromLatin1(c.bill)) << c.url;
    }
}
