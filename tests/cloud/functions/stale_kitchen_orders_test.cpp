/*
 * Checks clearStaleKitchenOrders, which closes kitchen orders left behind before a cutoff and
 * counts what it closed and what it passed over. The fixture sets the clock to a known evening,
 * writes orders with old or fresh times and calls the function as different callers, as a dry run
 * or with apply set. Only the applied call changes documents. An order's fate hangs on its last
 * change, its status, its bill number and whether a fresher open order holds the same seat.
 */
#include "functions_fixture.h"

#include "cloud/functions/stale_kitchen_orders.h"

using namespace functions_testing;

namespace {

// The fixture's clock stands at 20:00 on 17 December, so the cutoff lies exactly 24 hours back,
// with kOld before it and kFresh after it. The three share one ISO format, so comparing them as
// text also compares them as times.
const QString kCutoff = "2026-12-16T20:00:00.000";
const QString kOld = "2026-12-15T13:30:00.000";
const QString kFresh = "2026-12-17T09:15:00.000";

QVariantMap line(double price, int quantity, const QVariantList &addOns = {}) {
    return {{"name", "Dish"}, {"price", price}, {"quantity", quantity}, {"addOns", addOns}};
}

class StaleOrders : public FunctionsWorld {
protected:
    StaleOrders() { clock->setNowMicros(DateTime::local(2026, 12, 17, 20).microsecondsSinceEpoch()); }

    // Starts from an old, placed dining order worth 10 and lets the given fields replace the
    // defaults, so a test names only what matters to it.
    void order(const QString &id, QVariantMap fields, const QString &root = "restaurants/own1") {
        QVariantMap data{{"id", id},          {"status", "placed"}, {"orderType", "Dining"},
                         {"createdAt", kOld}, {"updatedAt", kOld},  {"items", QVariantList{line(10, 1)}}};
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) data.insert(it.key(), it.value());
        put(root + "/waiter_orders/" + id, data);
    }
    // A null businessId means the restaurant's own orders. The extra fields go in last, so they
    // can replace any of the ones set here.
    QVariantMap clear(const cloud::Caller &caller, bool apply, const QVariantMap &extra = {}) {
        QVariantMap request{{"businessId", QVariant()}, {"olderThanHours", 24}, {"cutoff", kCutoff}, {"apply", apply}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) request.insert(it.key(), it.value());
        return call(caller, "clearStaleKitchenOrders", request);
    }
    QString status(const QString &id) {
        return stored("restaurants/own1/waiter_orders/" + id)->value("status").toString();
    }

    // One old order of every kind, and the fresh ones that keep tables busy.
    void kitchenOfEveryKind() {
        order("done", {{"status", "billed"}, {"tableNumber", 1}});
        order("held", {{"status", "awaitingPayment"}, {"orderType", "Parcel"}});
        order("riding", {{"status", "outForDelivery"}, {"orderType", "Delivery"}});
        // Served but without a bill number: the bill may still be due, so the order is left alone
        // and counted as awaiting it.
        order("served", {{"status", "served"}, {"tableNumber", 2}});
        // The bill number marks this served order as paid, so it may be closed. The fresh
        // "freshDone" at the same table is itself completed and does not keep the table busy.
        order("paid", {{"status", "served"}, {"tableNumber", 3}, {"billNumber", "B-7"}});
        // Old itself, but "newer" is open at the same table 5 and seat 1, so the seat counts as in
        // use and this order is kept.
        order("sibling", {{"status", "preparing"}, {"tableNumber", 5}, {"seatNumber", 1}});
        order("newer", {{"tableNumber", 5}, {"seatNumber", 1}, {"createdAt", kFresh}, {"updatedAt", kFresh}});
        // Same table but seat 2, so the fresh order at seat 1 does not protect it. Its value is
        // (100 + 10) * 2 = 220: the add-on is charged for each of the two dishes.
        order("otherSeat", {{"tableNumber", 5},
                            {"seatNumber", 2},
                            {"items", QVariantList{line(100, 2, {QVariantMap{{"name", "Cheese"}, {"price", 10}}})}}});
        // Created before the cutoff but changed after it. The last change decides, so this order
        // is not even scanned.
        order("touched", {{"tableNumber", 6}, {"updatedAt", kFresh}});
        order("counter", {{"orderType", "Parcel"}, {"items", QVariantList{line(50.5, 1)}}});
        order("freshParcel", {{"orderType", "Parcel"}, {"createdAt", kFresh}, {"updatedAt", kFresh}});
        order("freshDone", {{"status", "completed"}, {"tableNumber", 3}, {"createdAt", kFresh}, {"updatedAt", kFresh}});
    }
};

TEST_F(StaleOrders, DryRunCountsEveryReasonAndChangesNothing) {
    kitchenOfEveryKind();
    // Four of the twelve orders have a fresh updatedAt and fall outside the scan, which leaves 8:
    // three to close and five skipped, one for each reason. The unbilled value is 220 for
    // "otherSeat" plus 50.5 for "counter"; the paid order adds nothing to it.
    const QVariantMap expected{{"total", 3},
                               {"paid", 1},
                               {"unbilled", 2},
                               {"unbilledValue", 270.5},
                               {"scanned", 8},
                               {"skippedAlreadyClosed", 1},
                               {"skippedHeld", 1},
                               {"skippedDelivery", 1},
                               {"skippedAwaitingBill", 1},
                               {"skippedFreshSibling", 1}};
    const auto dry = clear(owner("own1"), false);
    // Comparing as doubles lets one loop check the whole counts and the fractional value alike.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_DOUBLE_EQ(dry.value(it.key()).toDouble(), it.value().toDouble()) << it.key().toStdString();
    EXPECT_EQ(status("paid"), "served");
    EXPECT_EQ(status("otherSeat"), "placed");
    EXPECT_FALSE(stored("restaurants/own1/waiter_orders/counter")->contains("clearedAsStale"));

    // The cutoff comes with the request, so a minute passing between the two calls changes no
    // count.
    clock.clock().advance(60'000);
    const auto applied = clear(owner("own1"), true);
    EXPECT_EQ(applied, dry);
    for (const QString id : {"paid", "otherSeat", "counter"}) {
        const auto doc = *stored("restaurants/own1/waiter_orders/" + id);
        EXPECT_EQ(doc.value("status").toString(), "completed") << id.toStdString();
        EXPECT_EQ(doc.value("clearedAsStale"), QVariant(true));
        // Closing writes a new updatedAt, which takes the order out of the next scan: 8 less 3
        // leaves the 5 scanned at the end.
        EXPECT_GT(doc.value("updatedAt").toString(), kCutoff);
    }
    for (const auto &[id, kept] : std::vector<std::pair<QString, QString>>{{"held", "awaitingPayment"},
                                                                           {"riding", "outForDelivery"},
                                                                           {"served", "served"},
                                                                           {"sibling", "preparing"},
                                                                           {"touched", "placed"},
                                                                           {"freshParcel", "placed"}})
        EXPECT_EQ(status(id), kept) << id.toStdString();

    const auto again = clear(owner("own1"), false);
    EXPECT_EQ(again.value("total").toInt(), 0);
    EXPECT_EQ(again.value("scanned").toInt(), 5) << "closed orders now carry a fresh time";
}

TEST_F(StaleOrders, OnlyTheOwnerAdminsAndManagersOfTheRestaurant) {
    order("old", {});
    const auto staff = [](const QString &role) {
        return cloud::Caller{"s-" + role, {{"restaurantUid", "own1"}, {"staffId", "x"}, {"role", role}}, false};
    };
    // The three permitted callers make dry runs, so the one old order is still there for each of
    // them to count.
    EXPECT_EQ(clear(owner("own1"), false).value("total").toInt(), 1);
    EXPECT_EQ(clear(staff("admin"), false).value("total").toInt(), 1);
    EXPECT_EQ(clear(staff("manager"), false).value("total").toInt(), 1);
    EXPECT_EQ(clear(owner("own2"), true).value("total").toInt(), 0) << "another owner reaches only his own orders";
    const QVariantMap request{{"cutoff", kCutoff}, {"apply", true}};
    EXPECT_EQ(callError(staff("cashier"), "clearStaleKitchenOrders", request), cloud::ErrorCode::PermissionDenied);
    EXPECT_EQ(callError(staff("waiter"), "clearStaleKitchenOrders", request), cloud::ErrorCode::PermissionDenied);
    EXPECT_EQ(callError(cloud::Caller{}, "clearStaleKitchenOrders", request), cloud::ErrorCode::Unauthenticated);
    EXPECT_EQ(status("old"), "placed");
}

TEST_F(StaleOrders, BadRequestsAreRefused) {
    order("old", {});
    // Each value spoils one field of an otherwise valid request with apply set: a null, an
    // unreadable and a numeric cutoff, and a businessId whose path parts would lead out of the
    // owner's restaurant.
    for (const QVariantMap &bad : {QVariantMap{{"cutoff", QVariant()}}, QVariantMap{{"cutoff", "yesterday"}},
                                   QVariantMap{{"cutoff", 5}}, QVariantMap{{"businessId", "../own2"}}}) {
        QVariantMap request{{"cutoff", kCutoff}, {"apply", true}};
        for (auto it = bad.cbegin(); it != bad.cend(); ++it) request.insert(it.key(), it.value());
        EXPECT_EQ(callError(owner("own1"), "clearStaleKitchenOrders", request), cloud::ErrorCode::InvalidArgument);
    }
    EXPECT_EQ(status("old"), "placed");
}

TEST_F(StaleOrders, ABusinessClearsItsOwnOrders) {
    order("root", {});
    order("branch", {}, "restaurants/own1/businesses/b1");
    EXPECT_EQ(clear(owner("own1"), true, {{"businessId", "b1"}}).value("total").toInt(), 1);
    EXPECT_EQ(stored("restaurants/own1/businesses/b1/waiter_orders/branch")->value("status").toString(), "completed");
    EXPECT_EQ(status("root"), "placed");
}

TEST_F(StaleOrders, OneCallClosesABoundedNumberAndTheRestNextTime) {
    const int count = cloud::functions::StaleKitchenOrders::kCloseLimit + 2;
    for (int i = 0; i < count; ++i) order(QString("o%1").arg(i), {});
    // The dry run reports the full number, while an applied call closes at most kCloseLimit orders
    // and reports just those. A caller has to repeat it: with two orders above the limit, the
    // second call closes the remaining 2.
    EXPECT_EQ(clear(owner("own1"), false).value("total").toInt(), count);
    EXPECT_EQ(clear(owner("own1"), true).value("total").toInt(), cloud::functions::StaleKitchenOrders::kCloseLimit);
    EXPECT_EQ(clear(owner("own1"), true).value("total").toInt(), 2);
}

}  // namespace
