// The server stores no order or bill whose numbers are not numbers, whoever may write it.
#include "access_world.h"

#include <cmath>
#include <limits>

namespace {

using namespace access_testing;

class SaleAmounts : public AccessWorld {};

// Both values are QVariants so that a case can send a fraction, an infinity or a huge integer with
// its type unchanged. The default quantity is a qint64, a whole number.
QVariantMap line(const QVariant &price, const QVariant &quantity = qint64(1)) {
    return {{"name", "Biryani"}, {"price", price}, {"quantity", quantity}};
}

QVariantMap order(const QVariantMap &extra = {}, QVariantList items = {line(180.0)}) {
    QVariantMap o{{"orderType", "Delivery"}, {"status", "awaitingAcceptance"}, {"items", items}};
    // Inserting replaces an existing key, so extra can override the defaults as well as add to
    // them.
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

TEST_P(SaleAmounts, AnOrderOrBillWithNumbersPastTheirBoundsIsRefusedAndNothingStored) {
    // NaN compares false with every number, so a check written only as "greater than the limit"
    // would let it pass.
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *what;
        QString collection;
        QVariantMap doc;
        QString field;  // named in the refusal; "" when it is stored
    };
    // The accepted rows sit high on purpose: a price of 10,000,000 and a quantity of 9,999 are
    // stored, while a charge of 10,000,001 is not. 1e308 is finite, but two such prices already
    // add up to infinity, so testing for finite values alone would not be enough.
    const std::vector<Case> cases = {
        {"a fair order", "waiter_orders", order({{"deliveryLat", 12.97}, {"deliveryLng", 77.59}}), ""},
        {"the highest price and quantity", "waiter_orders", order({}, {line(10'000'000.0, qint64(9'999))}), ""},
        {"price nan", "waiter_orders", order({}, {line(nan)}), "items[0].price"},
        {"price inf", "waiter_orders", order({}, {line(inf)}), "items[0].price"},
        {"price 1e308", "waiter_orders", order({}, {line(1e308)}), "items[0].price"},
        {"quantity 2^63-1", "waiter_orders", order({}, {line(180.0, std::numeric_limits<qint64>::max())}),
         "items[0].quantity"},
        {"quantity 0", "waiter_orders", order({}, {line(180.0, qint64(0))}), "items[0].quantity"},
        {"quantity 1.5", "waiter_orders", order({}, {line(180.0, 1.5)}), "items[0].quantity"},
        {"latitude nan", "waiter_orders", order({{"deliveryLat", nan}, {"deliveryLng", 77.59}}), "deliveryLat"},
        {"longitude 181", "waiter_orders", order({{"deliveryLat", 12.9}, {"deliveryLng", 181.0}}), "deliveryLng"},
        {"delivery charge past the bound", "waiter_orders", order({{"deliveryCharge", 10'000'001.0}}), "deliveryCharge"},
        {"add-on price nan", "waiter_orders",
         order({}, {[&] {
                   // Starts from a fair line and spoils only the nested add-on, so the refusal
                   // must name the inner path and not items[0].price.
                   QVariantMap l = line(180.0);
                   l.insert("addOns", QVariantList{QVariantMap{{"name", "Raita"}, {"price", nan}}});
                   return l;
               }()}),
         "items[0].addOns[0].price"},
        {"bill total inf", "bills", {{"billNumber", "ZB1"}, {"items", QVariantList{line(180.0)}}, {"total", inf}}, "total"},
        {"bill line 1e308", "bills", {{"billNumber", "ZB2"}, {"items", QVariantList{line(1e308)}}, {"total", 1.0}},
         "items[0].price"},
    };
    Client owner = client(token("r1"));
    Client cashier = client(staffToken("c1", "cashier"));
    put("restaurants/r1/staff/c1", {{"name", "Anu"}, {"role", "cashier"}, {"isActive", true}});
    int n = 0;
    for (const auto &c : cases) {
        for (Client *by : {&owner, &cashier}) {
            // The counter rises before use and is never reset, so 14 cases by two writers fill
            // paths d1 to d28. A document stored by one attempt cannot be mistaken for the result
            // of another.
            const QString path = QStringLiteral("restaurants/r1/%1/d%2").arg(c.collection).arg(++n);
            QString message;
            try {
                testing_support::runTask(by->db.doc(path).set(c.doc));
            } catch (const cloud::Error &e) {
                // Code and text are joined as "invalid-argument: ..." so that one string serves
                // both checks below. It stays empty when the write succeeds.
                message = cloud::errorCodeName(e.code()) + ": " + e.message();
            }
            if (c.field.isEmpty()) {
                EXPECT_EQ(message, "") << c.what;
                EXPECT_TRUE(stored(path)) << c.what;
                continue;
            }
            EXPECT_TRUE(message.startsWith("invalid-argument")) << c.what << ": " << message.toStdString();
            EXPECT_TRUE(message.contains(c.field)) << c.what << ": " << message.toStdString();
            EXPECT_FALSE(stored(path)) << c.what;
        }
    }
    // A change that spoils a stored order is refused as well, and the order stays as it was.
    put("restaurants/r1/waiter_orders/kept", order());
    EXPECT_EQ(refusalOf(cashier.db.doc("restaurants/r1/waiter_orders/kept").update({{"deliveryCharge", nan}})),
              "invalid-argument");
    // order() sets no deliveryCharge, so finding the key here would mean that the refused update
    // was stored.
    EXPECT_FALSE(stored("restaurants/r1/waiter_orders/kept")->contains("deliveryCharge"));
}

INSTANTIATE_TEST_SUITE_P(Ways, SaleAmounts, ::testing::ValuesIn(kWays), wayName);

}  // namespace
