/*
 * Runs a printer order from product to payment on an in-memory engine. Products and orders go
 * through `call()`, as the maker or the buyer, while the payment page is reached by requests
 * handed straight to `services`. Both work on the same engine, so a payment posted to the page
 * shows up in `statusOf()` and in the buyer's own list. A product has to be set before it can be
 * ordered, which `placeOrder()` does in one go.
 */
#include "cloud/auth/device_fixture.h"

#include "cloud/auth/server_docs.h"

#include <QUrlQuery>

using device_testing::NoSms;

namespace {

const cloud::Caller kMaker{"maker", {{"superadmin", true}}, false};
const cloud::Caller kBuyer{"buyer1", {}, false};

// zerbano-cloud without a payment provider: it serves its own stand-in page.
class PaymentPageTest : public ::testing::Test {
protected:
    // `ownPage` lets a derived fixture run the same set-up with the server's payment page switched
    // off.
    explicit PaymentPageTest(bool ownPage = true)
        : engine(std::make_shared<cloud::engine::Engine>(std::make_unique<cloud::engine::MemoryStorage>())),
          services(*engine, QByteArray(40, 'k'), settings(dir, ownPage), std::make_shared<NoSms>()) {}

    // Static because it runs in the constructor's initialiser list, where `services` does not
    // exist yet.
    static cloud::functions::ServicesSettings settings(const QTemporaryDir &dir, bool ownPage) {
        cloud::functions::ServicesSettings s;
        s.storageFolder = dir.filePath("files");
        // The closing slash is deliberate input: the payment address expected below has a single
        // slash before `pay`.
        s.publicBaseUrl = "http://127.0.0.1:8765/";
        s.ownPaymentPage = ownPage;
        return s;
    }

    QVariantMap call(const cloud::Caller &caller, const QString &name, const QVariantMap &data = {}) {
        return testing_support::runTask(engine->callFunction(caller, name, data)).toMap();
    }
    QString placeOrder(const QString &name = "RP3160", double price = 1499.5, int qty = 2) {
        call(kMaker, "setProduct", {{"id", "p1"}, {"name", name}, {"price", price}, {"images", QStringList{"a"}}, {"active", true}});
        // The buyer sends an `amount` of 1 as well, which must lose to the stored price: 1499.5 x
        // 2 = 2999.
        const auto placed = call(kBuyer, "createPrinterOrder",
                                 {{"productId", "p1"}, {"qty", qty}, {"deliveryAddress", "12 Road"}, {"amount", 1}});
        EXPECT_EQ(placed.value("success"), QVariant(true));
        return placed.value("orderId").toString();
    }
    // With an empty `origin` the header is left out altogether, which is a different case from a
    // foreign origin.
    cloud::web::Response request(const QByteArray &method, const QString &path, const QString &from = "127.0.0.1",
                                 const QByteArray &origin = {}) {
        cloud::web::Request r;
        r.method = method;
        r.path = path;
        r.remoteAddress = from;
        if (!origin.isEmpty()) r.headers.insert("origin", origin);
        return testing_support::runTask(services.handle(r));
    }
    // The order must exist, as the document found is used without a check.
    QString statusOf(const QString &orderId) {
        return cloud::server_docs::get(*engine, "_system/shop/orders/" + orderId)->data.value("status").toString();
    }

    // The order of these members matters: `services` is built from `dir` and `engine`, so both
    // have to be declared above it, and it is destroyed before them.
    ScopedManualClock clock;
    QTemporaryDir dir;
    std::shared_ptr<cloud::engine::Engine> engine;
    cloud::functions::CloudServices services;
};

TEST_F(PaymentPageTest, TheBuyerPaysTheStoredAmountOnTheServersOwnPage) {
    const QString id = placeOrder();
    const auto mine = call(kBuyer, "myPrinterOrders").value("orders").toList();
    ASSERT_EQ(mine.size(), 1);
    EXPECT_DOUBLE_EQ(mine[0].toMap().value("amount").toDouble(), 2999) << "price x quantity on the server";

    // This second order stays unpaid, so that the list of paid orders further down can show that
    // paying one leaves the other alone.
    const auto placedAgain = call(kBuyer, "createPrinterOrder",
                                  {{"productId", "p1"}, {"qty", 1}, {"deliveryAddress", "12 Road"}});
    EXPECT_EQ(placedAgain.value("paymentUrl").toString(),
              "http://127.0.0.1:8765/pay/" + placedAgain.value("orderId").toString());

    cloud::web::Request withAmount;
    withAmount.method = "GET";
    withAmount.path = "/pay/" + id;
    // Tries to lower the price through the address; the page must still ask for 2,999.
    withAmount.query = QUrlQuery("amount=1");
    withAmount.remoteAddress = "127.0.0.1";
    const auto shown = testing_support::runTask(services.handle(withAmount));
    EXPECT_EQ(shown.status, 200);
    EXPECT_TRUE(shown.contentType.startsWith("text/html"));
    const QString html = QString::fromUtf8(shown.body);
    EXPECT_TRUE(html.contains("RP3160 &times; 2"));
    EXPECT_TRUE(html.contains("Pay ₹2,999.00")) << "the stored amount, never one from the address";
    EXPECT_TRUE(html.contains("action=\"/pay/" + id + "\""));

    // The origin matches the server's own public address, so the post is accepted.
    EXPECT_EQ(request("POST", "/pay/" + id, "127.0.0.1", "http://127.0.0.1:8765").status, 200);
    EXPECT_EQ(statusOf(id), "paid");
    QStringList paid;
    for (const QVariant &o : call(kBuyer, "myPrinterOrders").value("orders").toList())
        if (o.toMap().value("status") == "paid") paid << o.toMap().value("id").toString();
    EXPECT_EQ(paid, QStringList{id}) << "the buyer's My Orders shows it paid, and only it";
    // A second payment is a conflict with the order's state, not an unknown order, hence 409 and
    // not 404.
    EXPECT_EQ(request("POST", "/pay/" + id).status, 409) << "paid once";
    EXPECT_FALSE(QString::fromUtf8(request("GET", "/pay/" + id).body).contains("<form"));
}

TEST_F(PaymentPageTest, RefusedRequestsChangeNothing) {
    // The name carries markup so that the page's escaping can be checked at the end.
    const QString id = placeOrder("<b>Bold</b> printer");
    struct Case {
        QByteArray method;
        QString path;
        QString from;
        QByteArray origin;
        int status;
    };
    // The 403 rows use a real, payable order, so the refusal comes from the sender's address or
    // origin alone. An empty address counts as foreign, and so does an IPv4 address in IPv6 form
    // that is not loopback.
    const std::vector<Case> cases{
        {"GET", "/pay/" + id, "10.0.0.5", {}, 403},
        {"POST", "/pay/" + id, "192.168.1.20", {}, 403},
        {"POST", "/pay/" + id, "::ffff:10.0.0.5", {}, 403},
        {"POST", "/pay/" + id, "", {}, 403},
        {"POST", "/pay/" + id, "127.0.0.1", "https://shop.example", 403},
        {"POST", "/pay/nope", "127.0.0.1", {}, 404},
        {"POST", "/pay/a/b", "127.0.0.1", {}, 404},
        {"GET", "/pay/", "127.0.0.1", {}, 404},
        {"PUT", "/pay/" + id, "127.0.0.1", {}, 404},
    };
    for (const Case &c : cases) {
        const auto answer = request(c.method, c.path, c.from, c.origin);
        EXPECT_EQ(answer.status, c.status) << c.method.constData() << " " << c.path.toStdString() << " from "
                                           << c.from.toStdString();
        // Looked at after each request, so a failure names the request that changed the order.
        EXPECT_EQ(statusOf(id), "pending");
    }
    const QString html = QString::fromUtf8(request("GET", "/pay/" + id, "::1").body);
    EXPECT_TRUE(html.contains("&lt;b&gt;Bold&lt;/b&gt; printer")) << "the maker's text is escaped";
    // Loopback is recognised in its IPv6 and mapped IPv4 forms too, and the order is still payable
    // after all the refusals.
    EXPECT_EQ(request("POST", "/pay/" + id, "::ffff:127.0.0.1").status, 200);
    EXPECT_EQ(statusOf(id), "paid");
}

TEST_F(PaymentPageTest, ACancelledOrderCanNoLongerBePaid) {
    const QString id = placeOrder();
    call(kMaker, "updatePrinterOrder", {{"orderId", id}, {"status", "cancelled"}});
    EXPECT_EQ(request("POST", "/pay/" + id).status, 409);
    EXPECT_EQ(statusOf(id), "cancelled");
    // The page can still be opened after cancelling, and gives the reason.
    EXPECT_TRUE(QString::fromUtf8(request("GET", "/pay/" + id).body).contains("This order is cancelled."));
}

// The same world with `ownPaymentPage` off, which leaves no way to pay.
class EmbeddedPaymentTest : public PaymentPageTest {
protected:
    EmbeddedPaymentTest() : PaymentPageTest(false) {}
};

TEST_F(EmbeddedPaymentTest, WithoutAnyPaymentPageNoOrderStarts) {
    call(kMaker, "setProduct", {{"id", "p1"}, {"name", "X"}, {"price", 10}, {"images", QStringList{"a"}}, {"active", true}});
    // Ordered directly, since `placeOrder()` expects success. The refusal arrives as `success`
    // false in a normal answer, and no order may be left behind.
    const auto placed = call(kBuyer, "createPrinterOrder", {{"productId", "p1"}, {"qty", 1}, {"deliveryAddress", "x"}});
    EXPECT_EQ(placed.value("success"), QVariant(false));
    EXPECT_FALSE(placed.contains("paymentUrl"));
    EXPECT_TRUE(call(kBuyer, "myPrinterOrders").value("orders").toList().isEmpty());
    EXPECT_EQ(request("GET", "/pay/anything").status, 404);
}

}  // namespace
