// The codes that hand a delivery over are the server's: the floor never reads them, a rider
// claims and delivers through the server's check, and a rider changes only the stage of the
// delivery it carries.
#include "access_world.h"

#include "core/utils/clock.h"

namespace {

using namespace access_testing;
using testing_support::runTask;

const QString kOrders = QStringLiteral("restaurants/r1/waiter_orders/");

// Awaits a server read and drops the snapshot, giving a task without a value that refusalOf can
// run when just the refusal matters. The reference is taken by value so that the coroutine frame
// holds its own copy while it is suspended.
QCoro::Task<void> readFromServer(cloud::DocumentReference doc) {
    co_await doc.get(cloud::Source::Server);
}

QVariantMap line(double price, qint64 quantity = 1) {
    return {{"menuItemId", "m1"}, {"name", "Biryani"}, {"price", price}, {"quantity", quantity}, {"isDone", false}};
}

// Builds a ready cash-on-delivery order and lays the extra fields over it. Inserting an existing
// key replaces its value, so passing a status of "delivered" overrides "ready" while the other
// defaults stay. The defaults come to 180 x 2 + 40 = 400, the amount the card delivery further
// down reports as collected.
QVariantMap delivery(const QVariantMap &extra = {}) {
    QVariantMap o{{"orderType", "Delivery"}, {"status", "ready"}, {"waiterId", "cashier"},
                  {"items", QVariantList{line(180, 2)}}, {"deliveryCharge", 40.0}, {"paymentMethod", "COD"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

// Sets up one restaurant with two riders, a waiter, a kitchen hand and a cashier. Its two helpers
// send the rider's calls, claim at the counter and door at the customer's, and the tests then
// compare the answer with the stored order.
class DeliveryHandover : public AccessWorld {
protected:
    void SetUp() override {
        AccessWorld::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so this one has to
        // stop by itself before it writes to a world that was not built.
        if (IsSkipped()) return;
        put("restaurants/r1", {{"restaurantName", "Spice Hut"}});
        // The ids here match the ones the tests pass to rider and staffToken. The names matter
        // too: a claim by r1 is later expected to store "Staff r1" on the order.
        for (const auto &[id, role] : {std::pair{"r1", "delivery"}, std::pair{"r2", "delivery"}, std::pair{"w1", "waiter"},
                                       std::pair{"k1", "kitchen"}, std::pair{"c1", "cashier"}})
            put(QStringLiteral("restaurants/r1/staff/%1").arg(id), {{"name", QStringLiteral("Staff %1").arg(id)},
                                                                    {"role", role}, {"isActive", true}});
    }
    QString rider(const char *id) const { return staffToken(id, "delivery"); }
    // An absent PIN and a blank one are different requests: nullopt leaves the key out, while a
    // string of spaces is sent as it is. For a missing order the first answers "gone" and the
    // second "wrong_pin".
    QVariantMap claim(Client &c, const QString &order, std::optional<QString> pin) {
        QVariantMap data{{"orderId", order}};
        if (pin) data.insert("pin", *pin);
        return c.call("claimDelivery", data);
    }
    // Sends either a code to check or, for nullopt, the explicit withoutCode flag, which the
    // server records on the order as deliveryCodeSkipped.
    QString door(Client &c, const QString &order, std::optional<QString> code) {
        QVariantMap data{{"orderId", order}};
        if (code)
            data.insert("code", *code);
        else
            data.insert("withoutCode", true);
        return c.call("checkDeliveryCode", data).value("result").toString();
    }
};

// Takes each role through the ways a code could reach a device: a single read, a query, a live
// listener and, for those other than the rider, the bill. The hiding has to hold on each path
// separately.
TEST_P(DeliveryHandover, OnlyTheCounterReadsTheCodes) {
    put(kOrders + "d1", delivery({{"pickupPin", "7310"}, {"deliveryOtp", "4821"}}));
    put(kOrders + "t1", {{"orderType", "Dining"}, {"status", "placed"}, {"items", QVariantList{line(90)}}});
    put("restaurants/r1/bills/b1", {{"billNumber", "ZB1"}, {"items", QVariantList{}}, {"deliveryOtp", "4821"},
                                    {"kitchenOrderId", "d1"}});
    struct Case {
        QString token;
        bool seesCodes;
    };
    const std::vector<Case> cases = {{rider("r1"), false},
                                     {staffToken("w1", "waiter"), false},
                                     {staffToken("k1", "kitchen"), false},
                                     {staffToken("c1", "cashier"), true},
                                     {token("r1"), true}};
    for (const auto &c : cases) {
        Client device = client(c.token);
        const QString who = services->auth().tokens().verifyIdToken(c.token).uid;
        // A hidden code still arrives as a field, with four asterisks in place of its value, so
        // the test expects the mask and not a missing field.
        const QString pin = c.seesCodes ? "7310" : "****", otp = c.seesCodes ? "4821" : "****";
        const auto read = runTask(device.db.doc(kOrders + "d1").get(cloud::Source::Server));
        EXPECT_EQ(read.get("pickupPin").toString(), pin) << who.toStdString();
        EXPECT_EQ(read.get("deliveryOtp").toString(), otp) << who.toStdString();
        const auto listed = runTask(device.db.collection("restaurants/r1/waiter_orders").get(cloud::Source::Server));
        for (const auto &doc : listed.docs())
            if (doc.id() == "d1") {
                EXPECT_EQ(doc.get("pickupPin").toString(), pin) << who.toStdString() << " query";
            }
        // A live list hears the codes as it reads them, after a change too.
        QStringList heard;
        auto stop = device.db.doc(kOrders + "d1").listen(
            [&](const cloud::DocumentSnapshot &s) { heard << s.get("pickupPin").toString(); });
        // The first snapshot has to arrive before the commit below. Otherwise the change could be
        // folded into it, and the wait for a second snapshot would run out.
        EXPECT_TRUE(waitUntil([&] { return !heard.isEmpty(); }));
        // Changes a field unrelated to the codes, because an update is sent as a fresh snapshot
        // that must be masked again. The uid is the value, so each pass with a different caller
        // really alters the document.
        cloud::server_docs::commit(*engine, {cloud::server_docs::updateWrite(kOrders + "d1", {{"note", who}})});
        EXPECT_TRUE(waitUntil([&] { return heard.size() >= 2; })) << who.toStdString();
        for (const QString &p : heard) EXPECT_EQ(p, pin) << who.toStdString() << " listening";
        // The listener writes into heard, which belongs to this pass of the loop, so it must be
        // removed before the pass ends.
        stop.remove();
        // Tokens carry their time of issue, so the rider is known by its uid, not its token.
        if (who != services->auth().tokens().verifyIdToken(rider("r1")).uid) {
            const auto bill = runTask(device.db.doc("restaurants/r1/bills/b1").get(cloud::Source::Server));
            EXPECT_EQ(bill.get("deliveryOtp").toString(), otp) << who.toStdString() << " bill";
        }
    }
    // A dine-in order is not the rider's to read; its list of active orders answers without it.
    Client phone = client(rider("r1"));
    EXPECT_EQ(refusalOf(readFromServer(phone.db.doc(kOrders + "t1"))), "permission-denied");
    // The query covers both orders but is not refused as a whole for the one the rider may not
    // read. The exact comparison below shows that t1 is left out and d1 kept.
    const auto listed = runTask(phone.db.collection("restaurants/r1/waiter_orders").get(cloud::Source::Server));
    QStringList ids;
    for (const auto &doc : listed.docs()) ids << doc.id();
    EXPECT_EQ(ids, QStringList{"d1"});
}

// Runs a table of claims against orders in different states. "gone" stands for an order that is
// missing as well as for one that exists but is not open to a rider: a pickup, a partner
// channel's, a self-handled one or one already delivered.
TEST_P(DeliveryHandover, TheServerJudgesAClaim) {
    put(kOrders + "plain", delivery());
    // Stored with a space on either side, while the accepted claim sends " 4321" with a leading
    // space alone. The two match, so the comparison ignores outer spaces.
    put(kOrders + "pinned", delivery({{"pickupPin", " 4321 "}}));
    put(kOrders + "held", delivery({{"assignedDeliveryBoyId", "r2"}}));
    put(kOrders + "pickup", delivery({{"isPickup", true}}));
    put(kOrders + "partner", delivery({{"channel", "swiggy"}}));
    put(kOrders + "self", delivery({{"selfHandled", true}}));
    put(kOrders + "done", delivery({{"status", "delivered"}}));
    put(kOrders + "nopin", delivery({{"pickupPin", "5555"}}));
    Client one = client(rider("r1")), two = client(rider("r2"));
    struct Case {
        QString id;
        Client *by;
        std::optional<QString> pin;
        QString expected;
    };
    // The order of the rows matters because they share the stored orders. "plain" must be claimed
    // by r1 before r1's repeat can answer "ok" and r2's attempt "taken". A PIN sent for "plain",
    // which has none, is wrong too and leaves the order free for the rows after it.
    const std::vector<Case> cases = {
        {"missing", &one, "   ", "wrong_pin"},  // a blank PIN is refused before any read
        {"missing", &one, {}, "gone"},
        {"plain", &one, "1234", "wrong_pin"},
        {"pinned", &one, "0000", "wrong_pin"},
        {"nopin", &one, {}, "wrong_pin"},  // an order with a PIN is never taken without it
        {"pinned", &one, " 4321", "ok"},
        {"plain", &one, {}, "ok"},
        {"plain", &one, {}, "ok"},  // the holder claims again
        {"plain", &two, {}, "taken"},
        {"held", &one, {}, "taken"},
        {"held", &two, {}, "ok"},
        {"pickup", &one, {}, "gone"},
        {"partner", &one, {}, "gone"},
        {"self", &one, {}, "gone"},
        {"done", &one, {}, "gone"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(claim(*c.by, c.id, c.pin).value("result").toString(), c.expected)
            << c.id.toStdString() << " by " << (c.by == &one ? "r1" : "r2");
    // The rider is the token's, named as its staff entry names it, whatever the request says.
    EXPECT_EQ(stored(kOrders + "plain")->value("assignedDeliveryBoyId"), QVariant("r1"));
    EXPECT_EQ(stored(kOrders + "plain")->value("assignedDeliveryBoyName"), QVariant("Staff r1"));
    // A refused claim on an unknown id must not create the document it asked about.
    EXPECT_FALSE(stored(kOrders + "missing"));
    // Only a rider claims; nobody takes an order by writing itself in.
    Client waiter = client(staffToken("w1", "waiter"));
    // A caller with the wrong role gets an error from the call itself, not a result value such as
    // "taken". The PIN is the right one, so the role is what is refused.
    EXPECT_EQ(waiter.callRefusal("claimDelivery", {{"orderId", "pinned"}, {"pin", "4321"}}), "permission-denied");
    put(kOrders + "free", delivery());
    // These are the same two fields a successful claim stores, and r1 even names itself. The
    // direct write is refused all the same, so claimDelivery stays the way to become the holder.
    for (Client *c : {&one, &waiter})
        EXPECT_EQ(refusalOf(c->db.doc(kOrders + "free").update({{"assignedDeliveryBoyId", "r1"},
                                                                 {"assignedDeliveryBoyName", "Staff r1"}})),
                  "permission-denied");
}

TEST_P(DeliveryHandover, TwoRidersClaimingAtOnceLeaveOneHolder) {
    put(kOrders + "race", delivery({{"pickupPin", "7310"}}));
    Client one = client(rider("r1")), two = client(rider("r2"));
    // Both calls are started before either is waited for, so they can overlap on the server. Both
    // send the right PIN, which leaves the claim itself to settle who wins.
    auto a = testing_support::startTask(one.functions->call("claimDelivery", {{"orderId", "race"}, {"pin", "7310"}}, 20'000));
    auto b = testing_support::startTask(two.functions->call("claimDelivery", {{"orderId", "race"}, {"pin", "7310"}}, 20'000));
    ASSERT_TRUE(waitUntil([&] { return a->has_value() && b->has_value(); }));
    const QStringList answers{(*a)->value("result").toString(), (*b)->value("result").toString()};
    EXPECT_EQ(answers.count("ok"), 1) << answers.join(',').toStdString();
    EXPECT_EQ(answers.count("taken"), 1) << answers.join(',').toStdString();
    // The stored holder must be the rider who was told "ok". With the answers "taken" and "ok", in
    // that order, the order has to name r2.
    EXPECT_EQ(stored(kOrders + "race")->value("assignedDeliveryBoyId"), QVariant(answers[0] == "ok" ? "r1" : "r2"));
}

TEST_P(DeliveryHandover, FiveWrongTriesLockAnOrdersCodeForAQuarterOfAnHour) {
    std::optional<ScopedManualClock> clock;
    // The manual clock is installed just for the runs without a wire. It stays empty otherwise,
    // and the test ends early further down on that sign.
    if (!GetParam().wire) clock.emplace();  // over the wire the lock is seen, not waited out
    put(kOrders + "p", delivery({{"pickupPin", "7310"}}));
    put(kOrders + "d", delivery({{"deliveryOtp", "4821"}, {"assignedDeliveryBoyId", "r1"}, {"status", "outForDelivery"}}));
    Client one = client(rider("r1")), two = client(rider("r2"));
    // The riders take turns on order p: r2 tries for i = 0, 2 and 4, r1 for 1 and 3. Neither
    // reaches five alone, yet the order locks, so tries are counted by order and not by rider.
    // Order d collects its own five at the door, all from r1.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(claim(i % 2 ? one : two, "p", "000" + QString::number(i)).value("result"), QVariant("wrong_pin")) << i;
        EXPECT_EQ(door(one, "d", "111" + QString::number(i)), "wrong") << i;
    }
    // The sixth try brings the right PIN and is still turned away. The lock is judged before the
    // code, and the checks below show that nothing is written to either order.
    const QVariantMap locked = claim(one, "p", "7310");
    EXPECT_EQ(locked.value("result"), QVariant("locked"));
    EXPECT_EQ(locked.value("message"), QVariant("Too many wrong codes. Ask the counter."));
    EXPECT_EQ(claim(two, "p", "7310").value("result"), QVariant("locked"));
    EXPECT_EQ(door(one, "d", "4821"), "locked");
    EXPECT_FALSE(stored(kOrders + "p")->contains("assignedDeliveryBoyId"));
    EXPECT_FALSE(stored(kOrders + "d")->contains("deliveryCodeVerified"));
    if (!clock) return;
    (*clock)->advance(cloud::functions::DeliveryCodes::kLockMs - 1000);
    // One second before the lock ends the right PIN is still refused. The next step moves the
    // clock two seconds, to one second past the end, where the same PIN works. Tries made during
    // the lock therefore do not prolong it.
    EXPECT_EQ(claim(one, "p", "7310").value("result"), QVariant("locked"));
    (*clock)->advance(2000);
    EXPECT_EQ(claim(one, "p", "7310").value("result"), QVariant("ok"));
    EXPECT_EQ(door(one, "d", "4821"), "ok");
    EXPECT_EQ(stored(kOrders + "d")->value("deliveryCodeVerified"), QVariant(true));
}

TEST_P(DeliveryHandover, ARiderChangesOnlyTheStageOfTheDeliveryItCarries) {
    Client one = client(rider("r1"));
    // The usual order of this test: carried by r1 and holding both codes, but without the mark
    // that the door code was checked.
    const QVariantMap mine = delivery({{"assignedDeliveryBoyId", "r1"}, {"pickupPin", "7310"}, {"deliveryOtp", "4821"}});
    const QVariantMap theirs = delivery({{"assignedDeliveryBoyId", "r2"}});
    const QVariantMap pickedUp{{"status", "outForDelivery"}, {"pickedUpAt", "2026-03-10T12:00:00.000"},
                               {"updatedAt", "2026-03-10T12:00:00.000"}};
    // Changes the payment method from COD to Card along with the stage. That is accepted as part
    // of delivering, while the same change of method alone is refused in the table below.
    const QVariantMap deliveredByCard{{"status", "delivered"}, {"paymentMethod", "Card"}, {"collectedAmount", 400.0},
                                      {"deliveredAt", "2026-03-10T12:30:00.000"}};
    struct Case {
        const char *what;
        QVariantMap order;
        QVariantMap change;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"picks up its own", mine, pickedUp, true},
        {"reports its position", mine, {{"driverLat", 12.9}, {"driverLng", 77.6}}, true},
        {"picks up another's", theirs, pickedUp, false},
        {"reprices the lines", mine, {{"items", QVariantList{line(1.0, 2)}}}, false},
        {"drops the delivery charge", mine, {{"deliveryCharge", 0.0}}, false},
        {"marks it paid by card on the way", mine, {{"paymentMethod", "Card"}}, false},
        {"hands it to another rider", mine, {{"assignedDeliveryBoyId", "r2"}}, false},
        {"rewrites the codes", mine, {{"pickupPin", "0000"}, {"deliveryOtp", "0000"}}, false},
        {"delivers without the code checked", mine, deliveredByCard, false},
        {"delivers an order without a code", delivery({{"assignedDeliveryBoyId", "r1"}}), deliveredByCard, true},
        {"delivers after the code was checked", [&] {
             // Adds the mark the server leaves after a correct door code. It is put in storage
             // directly here, because a rider writing it is refused in the next row.
             QVariantMap o = mine;
             o.insert("deliveryCodeVerified", true);
             return o;
         }(), deliveredByCard, true},
        {"sets the check itself", mine, {{"deliveryCodeVerified", true}}, false},
        {"cancels it", mine, {{"status", "cancelled"}}, false},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Each row works on its own fresh order, o1, o2 and so on, so an accepted change cannot
        // affect the rows after it.
        const QString id = QStringLiteral("o%1").arg(++n);
        put(kOrders + id, c.order);
        const QString refusal = refusalOf(one.db.doc(kOrders + id).update(c.change));
        EXPECT_EQ(refusal, c.allowed ? "" : "permission-denied") << c.what;
        // A refused change must leave no part of itself behind, so its fields are compared one by
        // one. This works because each refused row asks for values that differ from the stored
        // ones.
        for (auto it = c.change.begin(); it != c.change.end(); ++it)
            if (!c.allowed) {
                EXPECT_NE(stored(kOrders + id)->value(it.key()), it.value()) << c.what << " " << it.key().toStdString();
            }
    }
    // The delivered mark follows the server's check of the code, or the recorded override.
    put(kOrders + "door", mine);
    // Here the mark comes from the server's own check and not from the test's data: door goes
    // first, and the same update that was refused for an unchecked order then passes.
    EXPECT_EQ(door(one, "door", "4821"), "ok");
    EXPECT_EQ(refusalOf(one.db.doc(kOrders + "door").update(deliveredByCard)), "");
    put(kOrders + "skip", mine);
    EXPECT_EQ(door(one, "skip", std::nullopt), "ok");
    EXPECT_EQ(stored(kOrders + "skip")->value("deliveryCodeSkipped"), QVariant(true));
    EXPECT_EQ(refusalOf(one.db.doc(kOrders + "skip").update(deliveredByCard)), "");
    // Another rider's order answers as gone, and checks nothing.
    put(kOrders + "other", delivery({{"assignedDeliveryBoyId", "r2"}, {"deliveryOtp", "4821"}}));
    // The code sent is the right one, so the answer depends on who carries the order and not on
    // the code.
    EXPECT_EQ(door(one, "other", "4821"), "gone");
}

TEST_P(DeliveryHandover, WaitersAndTheKitchenNeverCloseOrPriceADelivery) {
    // Starts as "preparing", so that the kitchen's move to "ready" is a real change of stage.
    const QVariantMap web = delivery({{"waiterId", "web_customer"}, {"status", "preparing"}});
    struct Case {
        const char *who;
        QString token;
        QVariantMap change;
        bool allowed;
    };
    const QString waiter = staffToken("w1", "waiter"), kitchen = staffToken("k1", "kitchen");
    const std::vector<Case> cases = {
        {"kitchen marks it ready", kitchen, {{"status", "ready"}}, true},
        {"kitchen ticks a line done", kitchen, {{"items", QVariantList{[] {
                                                      // Same price and quantity as the stored line, with
                                                      // just isDone turned over. The waiter's row below
                                                      // also rewrites the items but alters the price, and
                                                      // is refused.
                                                      QVariantMap l = line(180, 2);
                                                      l.insert("isDone", true);
                                                      return l;
                                                  }()}}},
         true},
        {"kitchen marks it delivered", kitchen, {{"status", "delivered"}, {"paymentMethod", "Card"}}, false},
        {"waiter marks it delivered", waiter, {{"status", "delivered"}}, false},
        {"waiter sends it out", waiter, {{"status", "outForDelivery"}}, false},
        {"waiter reprices it", waiter, {{"items", QVariantList{line(1.0, 2)}}}, false},
        {"waiter assigns a rider", waiter, {{"assignedDeliveryBoyId", "r1"}}, false},
        {"cashier reprices it", staffToken("c1", "cashier"), {{"items", QVariantList{line(150, 2)}}}, true},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString id = QStringLiteral("w%1").arg(++n);
        put(kOrders + id, web);
        Client device = client(c.token);
        EXPECT_EQ(refusalOf(device.db.doc(kOrders + id).update(c.change)), c.allowed ? "" : "permission-denied")
            << c.who;
    }
    // A dine-in order stays the floor's to work on.
    put(kOrders + "table", {{"orderType", "Dining"}, {"status", "placed"}, {"items", QVariantList{line(90)}}});
    Client device = client(waiter);
    // Raises the quantity from 1 to 3. The waiter may rewrite these items because the order is of
    // type Dining, so the limits above follow the order type and not the role alone.
    EXPECT_EQ(refusalOf(device.db.doc(kOrders + "table").update({{"items", QVariantList{line(90, 3)}}})), "");
}

// Runs the whole suite once for each entry of kWays. The tests read the entry through GetParam, as
// the lock test does to learn whether it runs over the wire.
INSTANTIATE_TEST_SUITE_P(Ways, DeliveryHandover, ::testing::ValuesIn(kWays), wayName);

}  // namespace
