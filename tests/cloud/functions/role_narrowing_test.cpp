// Roles no wider than the restaurant's work needs: stock requests, a rider's bills, the printer
// store; and the settings the counter keeps stay the counter's.
#include "access_world.h"

namespace {

using namespace access_testing;
using testing_support::runTask;


// Gives each test a restaurant with staff in four roles. As the tests are parameterised, each runs
// once for every entry of kWays.
class RoleNarrowing : public AccessWorld {
protected:
    void SetUp() override {
        AccessWorld::SetUp();
        // A skip in the base SetUp only returns from that function, so this one must stop by
        // itself before it writes to the store.
        if (IsSkipped()) return;
        put("restaurants/r1", {{"restaurantName", "Spice Hut"}, {"upiId", "spice@upi"}});
        // Ids and roles match those the tests pass to staffToken. The second rider exists so that
        // a delivery can belong to someone else.
        for (const auto &[id, role] : {std::pair{"k1", "kitchen"}, std::pair{"w1", "waiter"}, std::pair{"d1", "delivery"},
                                       std::pair{"d2", "delivery"}, std::pair{"c1", "cashier"}})
            put(QStringLiteral("restaurants/r1/staff/%1").arg(id), {{"name", id}, {"role", role}, {"isActive", true}});
    }
    // The error code of a read from the server ("" when it answers).
    QString readRefusal(Client &c, const QString &path) {
        return refusalOf(readDoc(c.db.doc(path)));
    }
    // The reference is taken by value so that the coroutine's frame owns a copy while it is
    // suspended. The snapshot is dropped, as only a refusal matters here.
    static QCoro::Task<void> readDoc(cloud::DocumentReference doc) { co_await doc.get(cloud::Source::Server); }
    QStringList listed(Client &c, const QString &collection) {
        QStringList ids;
        // Held in a variable so that the snapshot outlives the loop over its docs.
        const cloud::QuerySnapshot answer = runTask(c.db.collection(collection).get(cloud::Source::Server));
        for (const auto &doc : answer.docs()) ids << doc.id();
        // Sorted so that comparisons do not depend on the order the query answers in.
        ids.sort();
        return ids;
    }
};

TEST_P(RoleNarrowing, TheKitchenAsksForStockTheAdminShellAnswersAndTheRestOfTheFloorHasNoPart) {
    const QString requests = "restaurants/r1/inventory_requests";
    Client kitchen = client(staffToken("k1", "kitchen")), cashier = client(staffToken("c1", "cashier"));
    EXPECT_EQ(refusalOf(kitchen.db.doc(requests + "/q1").set({{"item", "Rice"}, {"status", "pending"}})), "");
    EXPECT_EQ(listed(kitchen, requests), QStringList{"q1"});
    EXPECT_EQ(refusalOf(cashier.db.doc(requests + "/q1").update({{"status", "fulfilled"}})), "");
    // The kitchen may create a request but not change its status afterwards, not even back to the
    // value it first wrote.
    EXPECT_EQ(refusalOf(kitchen.db.doc(requests + "/q1").update({{"status", "pending"}})), "permission-denied");
    // Waiter and rider are each refused a read, a create and an update, so no single permission
    // can slip through unnoticed.
    for (const QString &token : {staffToken("w1", "waiter"), staffToken("d1", "delivery")}) {
        Client floor = client(token);
        EXPECT_EQ(readRefusal(floor, requests + "/q1"), "permission-denied");
        EXPECT_EQ(refusalOf(floor.db.doc(requests + "/q2").set({{"item", "Oil"}})), "permission-denied");
        EXPECT_EQ(refusalOf(floor.db.doc(requests + "/q1").update({{"status", "rejected"}})), "permission-denied");
    }
    // Still the cashier's value, so none of the refused updates reached the store.
    EXPECT_EQ(stored(requests + "/q1")->value("status"), QVariant("fulfilled"));
}

TEST_P(RoleNarrowing, ARiderReadsTheBillsOfItsOwnDeliveriesOnly) {
    put("restaurants/r1/waiter_orders/o1", {{"orderType", "Delivery"}, {"status", "ready"}, {"items", QVariantList{}},
                                            {"assignedDeliveryBoyId", "d1"}});
    put("restaurants/r1/waiter_orders/o2", {{"orderType", "Delivery"}, {"status", "ready"}, {"items", QVariantList{}},
                                            {"assignedDeliveryBoyId", "d2"}});
    // A bill leads to its rider through kitchenOrderId: b1 to o1 to d1, and b2 to o2 to d2. b3
    // names no order, so no rider can be matched to it.
    for (const auto &[bill, order] : {std::pair{"b1", "o1"}, std::pair{"b2", "o2"}, std::pair{"b3", ""}})
        put(QStringLiteral("restaurants/r1/bills/%1").arg(bill),
            {{"billNumber", bill}, {"items", QVariantList{}}, {"kitchenOrderId", order}, {"customerPhone", "98450"}});
    Client rider = client(staffToken("d1", "delivery"));
    EXPECT_EQ(readRefusal(rider, "restaurants/r1/bills/b1"), "");
    EXPECT_EQ(readRefusal(rider, "restaurants/r1/bills/b2"), "permission-denied");
    EXPECT_EQ(readRefusal(rider, "restaurants/r1/bills/b3"), "permission-denied");
    // The query has no filter, yet it is not refused as a whole; b2 and b3 are simply left out.
    EXPECT_EQ(listed(rider, "restaurants/r1/bills"), QStringList{"b1"}) << "the query answers with what it may read";
    Client waiter = client(staffToken("w1", "waiter"));
    EXPECT_EQ(listed(waiter, "restaurants/r1/bills"), (QStringList{"b1", "b2", "b3"}));
}

TEST_P(RoleNarrowing, ThePrinterStoreIsTheAdminShellsWithBoundedTexts) {
    put("_system/shop/products/p1", {{"name", "TP-80"}, {"price", 4500.0}, {"active", true}});
    const QVariantMap order{{"productId", "p1"}, {"qty", 1}, {"deliveryAddress", "12 Lake Road"}, {"name", "Ravi"},
                            {"phone", "9845012345"}};
    Client waiter = client(staffToken("w1", "waiter")), cashier = client(staffToken("c1", "cashier"));
    EXPECT_EQ(waiter.callRefusal("createPrinterOrder", order), "permission-denied");
    EXPECT_EQ(waiter.callRefusal("myPrinterOrders", {}), "permission-denied");
    EXPECT_EQ(cashier.callRefusal("createPrinterOrder", order), "");
    Client owner = client(token("r1"));
    EXPECT_EQ(owner.callRefusal("myPrinterOrders", {}), "");
    // Only one field changes at a time, and the same order was accepted from the cashier above, so
    // the length alone causes the refusal. The address here is 500 x 1024 = 512,000 characters.
    for (const auto &[field, length] : {std::pair{"deliveryAddress", 500 * 1024}, std::pair{"name", 121}, std::pair{"phone", 33}}) {
        QVariantMap tooLong = order;
        tooLong.insert(field, QString(length, QLatin1Char('a')));
        EXPECT_EQ(owner.callRefusal("createPrinterOrder", tooLong), "invalid-argument") << field;
    }
}

TEST_P(RoleNarrowing, TheCounterStillKeepsTheSettingsItsPagesShow) {
    Client cashier = client(staffToken("c1", "cashier"));
    // All four fields go in one update, so a rule against any one of them would refuse the whole
    // write.
    EXPECT_EQ(refusalOf(cashier.db.doc("restaurants/r1").update({{"upiId", "new@upi"}, {"gstPercentage", 5.0},
                                                                  {"billFooter", "Thank you"}, {"restaurantName", "Spice Hut 2"}})),
              "");
    EXPECT_EQ(refusalOf(cashier.db.doc("restaurants/r1/private/security").set({{"voidPinHash", "h"}})), "");
    EXPECT_EQ(stored("restaurants/r1")->value("upiId"), QVariant("new@upi"));
}

INSTANTIATE_TEST_SUITE_P(Ways, RoleNarrowing, ::testing::ValuesIn(kWays), wayName);

}  // namespace
