/*
 * Checks the printer shop's callable functions from the maker's side and the buyers'. A typical
 * test lists products as the maker, places orders as a buyer, and then moves or reads those orders
 * as one or the other. Payment stands apart: the tests write it straight to the store, and it has
 * to come before an order can be shipped. Refusals are checked by error code, which also shows
 * whether the caller, the arguments or the order's state was at fault.
 */
#include "functions_fixture.h"

#include "cloud/auth/server_docs.h"

#include <QUrlQuery>

using namespace functions_testing;

namespace {

const cloud::Caller kMaker{"maker", {{"superadmin", true}}, false};
const cloud::Caller kBuyer{"buyer1", {}, false};
const cloud::Caller kOtherBuyer{"buyer2", {}, false};

class PrinterShopTest : public FunctionsWorld {
protected:
    // Lists through setProduct itself, so every test using it needs the maker's claim to work. It
    // sends no images, which the catalogue test relies on for its empty list.
    void product(const QString &id, double price, bool active = true) {
        call(kMaker, "setProduct",
             {{"id", id}, {"name", "Printer " + id}, {"price", price}, {"description", "80 mm"}, {"active", active}});
    }
    // The payment step's own write, which no caller can make.
    void markPaid(const QString &orderId) {
        // Writes past updatePrinterOrder and its status rules, which refuse "paid" even from the
        // maker.
        cloud::server_docs::commit(*engine, {cloud::server_docs::updateWrite("_system/shop/orders/" + orderId,
                                                                             {{"status", "paid"}})});
    }
    QString statusOf(const QString &orderId) {
        // The lookup is dereferenced unchecked, so the order must already be stored.
        return cloud::server_docs::get(*engine, "_system/shop/orders/" + orderId)->data.value("status").toString();
    }
    // Returns the function's answer, from which the tests take orderId, amount and paymentUrl.
    // Every order carries the same address, name and phone.
    QVariantMap order(const cloud::Caller &buyer, const QString &productId, int qty) {
        return call(buyer, "createPrinterOrder",
                    {{"productId", productId},
                     {"qty", qty},
                     {"deliveryAddress", "12 Road"},
                     {"name", "Asha"},
                     {"phone", "99"}});
    }
};

TEST_F(PrinterShopTest, TheMakerKeepsTheCatalogue) {
    EXPECT_EQ(callError(kBuyer, "setProduct", {{"id", "p1"}, {"name", "X"}, {"price", 1}}),
              cloud::ErrorCode::PermissionDenied);
    product("p1", 4999.5);
    product("p2", 100, false);
    // p2 is inactive, so a buyer gets one product where the maker gets two.
    const auto forBuyer = call(kBuyer, "getProducts").value("products").toList();
    ASSERT_EQ(forBuyer.size(), 1);
    EXPECT_EQ(forBuyer[0].toMap().value("images").toList(), QVariantList{}) << "no pictures is an empty list";
    EXPECT_EQ(call(kMaker, "getProducts").value("products").toList().size(), 2);
    EXPECT_EQ(call(kMaker, "removeProduct", {{"id", "p1"}}).value("success"), QVariant(true));
    // With p1 removed only the inactive p2 is left, and buyers are not shown it.
    EXPECT_TRUE(call(kBuyer, "getProducts").value("products").toList().isEmpty());
    // The id becomes one segment of the product's document path, and a slash would split it in
    // two.
    EXPECT_EQ(callError(kMaker, "setProduct", {{"id", "a/b"}, {"name", "X"}, {"price", 1}}),
              cloud::ErrorCode::InvalidArgument);
    call(kMaker, "setProduct", {{"id", "p3"}, {"name", "X"}, {"price", 1}, {"images", QStringList{"front", "back"}}});
    EXPECT_EQ(stored("_system/shop/products/p3")->value("imageUrl").toString(), "front") << "the maker's thumbnail";
}

TEST_F(PrinterShopTest, BuyersOrderAndFollowOnlyTheirOwnOrders) {
    product("p1", 1999.99);
    const auto placed = order(kBuyer, "p1", 3);
    EXPECT_EQ(placed.value("success"), QVariant(true));
    EXPECT_DOUBLE_EQ(placed.value("amount").toDouble(), 5999.97);
    const QUrl page(placed.value("paymentUrl").toString());
    EXPECT_EQ(page.host(), "pay.example");
    EXPECT_EQ(QUrlQuery(page).queryItemValue("order"), placed.value("orderId").toString());
    // The payment page takes hundredths as a whole number: 3 x 1999.99 = 5999.97 becomes 599997.
    // Since 5999.97 has no exact double, the conversion must not lose the last unit.
    EXPECT_EQ(QUrlQuery(page).queryItemValue("amount"), "599997");
    // A second buyer's order gives the next check something to leave out; the maker's list must
    // still count both.
    order(kOtherBuyer, "p1", 1);

    const auto mine = call(kBuyer, "myPrinterOrders").value("orders").toList();
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0].toMap().value("status").toString(), "pending");
    EXPECT_EQ(mine[0].toMap().value("productName").toString(), "Printer p1");
    EXPECT_EQ(callError(kBuyer, "founderPrinterOrders"), cloud::ErrorCode::PermissionDenied);
    const auto all = call(kMaker, "founderPrinterOrders").value("orders").toList();
    EXPECT_EQ(all.size(), 2);
    // Both orders carry phone 99, so this holds whichever of them comes second.
    EXPECT_EQ(all[1].toMap().value("customerPhone").toString(), "99");

    const QString id = placed.value("orderId").toString();
    // Shipping is refused while an order is pending, so the payment has to be written first.
    markPaid(id);
    call(kMaker, "updatePrinterOrder", {{"orderId", id}, {"status", "shipped"}, {"tracking", "TRK1"}});
    call(kMaker, "updatePrinterOrder", {{"orderId", id}, {"status", "delivered"}});
    const auto updated = call(kBuyer, "myPrinterOrders").value("orders").toList()[0].toMap();
    EXPECT_EQ(updated.value("status").toString(), "delivered");
    EXPECT_EQ(updated.value("tracking").toString(), "TRK1") << "no tracking sent, the earlier one stays";
    // The order is already delivered, yet the answer is InvalidArgument and not
    // FailedPrecondition: an unknown status is reported ahead of a forbidden move.
    EXPECT_EQ(callError(kMaker, "updatePrinterOrder", {{"orderId", id}, {"status", "lost"}}),
              cloud::ErrorCode::InvalidArgument);
    // "cancelled" is a known status, so only the missing order can cause this refusal.
    EXPECT_EQ(callError(kMaker, "updatePrinterOrder", {{"orderId", "nope"}, {"status", "cancelled"}}),
              cloud::ErrorCode::NotFound);
}

TEST_F(PrinterShopTest, TheMakerMovesOrdersOnlyForward) {
    product("p1", 10);
    struct Case {
        // An empty list leaves the order pending, the status it is created with.
        QStringList pathBefore;  // the maker's steps after payment ("" = left unpaid)
        QString to;
        bool allowed;
    };
    // Taken together: pending goes to paid by the server's write alone, then the maker moves it to
    // shipped and to delivered, one step at a time. Cancelling works from pending, paid and
    // shipped; delivered and cancelled orders refuse the moves tried here.
    const std::vector<Case> cases{
        {{}, "shipped", false},  // unpaid orders are never shipped
        {{}, "paid", false},     // payment is the server's own step
        {{}, "cancelled", true},
        {{"paid"}, "shipped", true},
        {{"paid"}, "delivered", false},
        {{"paid"}, "pending", false},
        {{"paid"}, "cancelled", true},
        {{"paid", "shipped"}, "delivered", true},
        {{"paid", "shipped"}, "paid", false},
        {{"paid", "shipped"}, "cancelled", true},
        {{"paid", "shipped", "delivered"}, "cancelled", false},
        {{"paid", "shipped", "delivered"}, "shipped", false},
        {{"paid", "cancelled"}, "paid", false},
        {{"paid", "cancelled"}, "shipped", false},
    };
    for (const Case &c : cases) {
        // Each row gets a new order, so no row starts from a status another one left behind.
        const QString id = order(kBuyer, "p1", 1).value("orderId").toString();
        for (const QString &step : c.pathBefore) {
            if (step == "paid")
                markPaid(id);
            else
                call(kMaker, "updatePrinterOrder", {{"orderId", id}, {"status", step}});
        }
        // Read after the preparing steps, so a refused move can be shown to have changed nothing.
        const QString before = statusOf(id);
        // Reads like "paid>shipped -> delivered" and names the failing row.
        const QString label = c.pathBefore.join(">") + " -> " + c.to;
        if (c.allowed) {
            EXPECT_EQ(call(kMaker, "updatePrinterOrder", {{"orderId", id}, {"status", c.to}}).value("success"),
                      QVariant(true))
                << label.toStdString();
            EXPECT_EQ(statusOf(id), c.to) << label.toStdString();
        } else {
            EXPECT_EQ(callError(kMaker, "updatePrinterOrder", {{"orderId", id}, {"status", c.to}}),
                      cloud::ErrorCode::FailedPrecondition)
                << label.toStdString();
            EXPECT_EQ(statusOf(id), before) << label.toStdString();
        }
    }
    // Order x does not exist, but a buyer gets PermissionDenied and not NotFound: the role is
    // checked before the order is looked up.
    EXPECT_EQ(callError(kBuyer, "updatePrinterOrder", {{"orderId", "x"}, {"status", "cancelled"}}),
              cloud::ErrorCode::PermissionDenied);
}

TEST_F(PrinterShopTest, TwoRestaurantsAndTheMakerOnOneServer) {
    const cloud::Caller first = phoneCaller("+919876543210", "111111");
    const cloud::Caller second = phoneCaller("+919000000001", "333333");
    cloud::Caller maker = phoneCaller("+971501234567", "222222");
    // One argument map serves all four functions. Neither p1 nor order x exists yet, so the
    // refusal must come from the missing claim.
    for (const QString fn : {"setProduct", "removeProduct", "founderPrinterOrders", "updatePrinterOrder"})
        EXPECT_EQ(callError(maker, fn, {{"id", "p1"}, {"orderId", "x"}, {"status", "cancelled"}}),
                  cloud::ErrorCode::PermissionDenied)
            << "before the claim: " << fn.toStdString();
    // A phone that may not claim gets success false as a normal answer, not an error.
    EXPECT_EQ(call(first, "claimSuperadmin").value("success"), QVariant(false));
    EXPECT_EQ(call(maker, "claimSuperadmin").value("success"), QVariant(true));
    maker = phoneCaller("+971501234567", "222222");  // the next token carries the claim

    call(maker, "setProduct",
         {{"id", "p1"}, {"name", "RP3160"}, {"price", 1499.5}, {"images", QStringList{"front", "back"}}, {"active", true}});
    const auto shop = call(first, "getProducts").value("products").toList();
    ASSERT_EQ(shop.size(), 1);
    EXPECT_EQ(shop[0].toMap().value("images").toStringList(), (QStringList{"front", "back"}));
    const QString mine = order(first, "p1", 2).value("orderId").toString();
    order(second, "p1", 1);
    const auto firstOrders = call(first, "myPrinterOrders").value("orders").toList();
    ASSERT_EQ(firstOrders.size(), 1) << "a restaurant sees its own orders only";
    EXPECT_DOUBLE_EQ(firstOrders[0].toMap().value("amount").toDouble(), 2999);
    // Now p1 and the first restaurant's order both exist, so the second restaurant is refused on
    // real targets. Had the cancel gone through, the shipping below would fail.
    for (const QString fn : {"setProduct", "removeProduct", "founderPrinterOrders", "updatePrinterOrder"})
        EXPECT_EQ(callError(second, fn, {{"id", "p1"}, {"orderId", mine}, {"status", "cancelled"}}),
                  cloud::ErrorCode::PermissionDenied)
            << fn.toStdString();
    EXPECT_EQ(call(maker, "founderPrinterOrders").value("orders").toList().size(), 2);

    markPaid(mine);
    call(maker, "updatePrinterOrder", {{"orderId", mine}, {"status", "shipped"}, {"tracking", "DTDC 42"}});
    const auto shipped = call(first, "myPrinterOrders").value("orders").toList()[0].toMap();
    EXPECT_EQ(shipped.value("status").toString(), "shipped");
    EXPECT_EQ(shipped.value("tracking").toString(), "DTDC 42");
    // A buyer's view of an order must not carry the buyerUid field.
    EXPECT_FALSE(shipped.contains("buyerUid"));
}

TEST_F(PrinterShopTest, OrdersThatCannotStart) {
    product("p1", 10);
    product("off", 10, false);
    // An inactive product is answered like one that does not exist.
    EXPECT_EQ(callError(kBuyer, "createPrinterOrder", {{"productId", "off"}, {"qty", 1}, {"deliveryAddress", "x"}}),
              cloud::ErrorCode::NotFound);
    EXPECT_EQ(callError(kBuyer, "createPrinterOrder", {{"productId", "p1"}, {"qty", 0}, {"deliveryAddress", "x"}}),
              cloud::ErrorCode::InvalidArgument);
    // A lone space counts as no address.
    EXPECT_EQ(callError(kBuyer, "createPrinterOrder", {{"productId", "p1"}, {"qty", 1}, {"deliveryAddress", " "}}),
              cloud::ErrorCode::InvalidArgument);
    // A default Caller is not signed in, and even the catalogue is closed to it.
    EXPECT_EQ(callError(cloud::Caller{}, "getProducts"), cloud::ErrorCode::Unauthenticated);
}

}  // namespace
