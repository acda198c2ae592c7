/*
 * Checks the life of a delivery order: accepting or rejecting it, a rider's claim, assigning or
 * taking over, editing the customer, and the stages up to payment. Claims and door codes go to the
 * server through CloudFunctions, which one test replaces by CodeFunctions; the other steps write
 * the order document, which is read back with storedOrder(). Results come in two kinds: a success
 * flag, with a message where a reason is shown, and short words such as ok or gone. A cleared
 * rider or position is stored as null.
 */
#include "order_world.h"

#include "cloud/value/error.h"
#include "core/firebase/cloud_calls.h"
#include "core/firebase/firebase_service.h"

using namespace order_testing;

namespace {

class DeliveryTest : public OrderWorld {
protected:
    // Sets the address and the position together, because the edit test checks that the position
    // lasts only as long as the address.
    WaiterOrder delivery(const QString &id, OrderStatus status = OrderStatus::placed) {
        WaiterOrder o = order(id, status, 0, 0);
        o.orderType = "Delivery";
        o.deliveryAddress = "12 Palm Road";
        o.deliveryLat = 25.2;
        o.deliveryLng = 55.3;
        return o;
    }
};

TEST_F(DeliveryTest, AcceptingAndRejectingOnlyWhileAwaitingAcceptance) {
    put(delivery("a", OrderStatus::awaitingAcceptance));
    put(delivery("r", OrderStatus::awaitingAcceptance));
    put(delivery("placed"));
    // Two seconds pass so that a time left from storing the order cannot equal the expected one.
    clock->advance(2000);
    const QString local = DateTime::now().toIso8601String();
    EXPECT_TRUE(run(service().acceptDeliveryOrder("a", 35)));
    QVariantMap doc = storedOrder("a");
    EXPECT_EQ(doc.value("status"), QVariant("placed"));
    EXPECT_EQ(doc.value("deliveryEtaMinutes").toLongLong(), 35);
    EXPECT_EQ(doc.value("acceptedAt"), QVariant(local));
    EXPECT_EQ(doc.value("updatedAt"), QVariant(local));

    // The whole document is compared, so a refused accept or reject may not even touch updatedAt.
    const QVariantMap before = storedOrder("placed");
    EXPECT_FALSE(run(service().acceptDeliveryOrder("placed", 20)));
    EXPECT_FALSE(run(service().rejectDeliveryOrder("placed", "Asha", "")));
    EXPECT_EQ(storedOrder("placed"), before);
    EXPECT_FALSE(run(service().acceptDeliveryOrder("missing", 20)));

    // A reason of spaces counts as none: the default sentence is stored as rejectReason and again,
    // after "Delivery rejected: ", as cancelReason.
    EXPECT_TRUE(run(service().rejectDeliveryOrder("r", "Manager", "   ")));
    doc = storedOrder("r");
    EXPECT_EQ(doc.value("status"), QVariant("cancelled"));
    EXPECT_EQ(doc.value("rejectReason"), QVariant("The restaurant could not take this order."));
    EXPECT_EQ(doc.value("cancelReason"), QVariant("Delivery rejected: The restaurant could not take this order."));
    EXPECT_EQ(doc.value("cancelledBy"), QVariant("Manager"));
    EXPECT_TRUE(doc.value("cancelledAt").toString().endsWith('Z'));
    EXPECT_EQ(doc.value("updatedAt"), doc.value("cancelledAt"));
}

// The server's functions as a rider's phone reaches them.
class CodeFunctions final : public firebase::CloudFunctions {
public:
    // Notes each call as one line and answers from the fields below. QVariantMap iterates in key
    // order, so the line reads the same however the caller filled the map. The note is made before
    // the reachability check, so failed calls are recorded too. An empty answer gives a map
    // without a result.
    QCoro::Task<QVariantMap> call(QString name, QVariantMap data, std::optional<int64_t>) override {
        QStringList fields;
        for (auto it = data.cbegin(); it != data.cend(); ++it) fields << it.key() + "=" + it.value().toString();
        calls << name + " " + fields.join(' ');
        if (!reachable) throw cloud::Error(cloud::ErrorCode::Unavailable, "offline");
        co_return answer.isEmpty() ? QVariantMap{} : QVariantMap{{"result", answer}};
    }
    QStringList calls;
    QString answer;
    bool reachable = true;
};

// The PIN and the customer's code are judged by the server (its own tests hold the judgement);
// the phone asks and shows the answer.
TEST_F(DeliveryTest, TheClaimAndTheDoorCodeAreTheServersAnswers) {
    CodeFunctions functions;
    // FirebaseService now points at a local, so it must be set back to null before this test
    // returns. The checks in between are EXPECTs, which do not return early, so that reset is
    // reached.
    FirebaseService::setFunctions(&functions);
    EXPECT_EQ(run(service().claimDelivery("o1", "r1", "Anil", QString("   "))), "wrong_pin");
    EXPECT_TRUE(functions.calls.isEmpty()) << "a blank PIN is refused before the server is asked";
    for (const QString answer : {"ok", "taken", "wrong_pin", "locked", "gone"}) {
        functions.answer = answer;
        EXPECT_EQ(run(service().claimDelivery("o1", "r1", "Anil", QString(" 4321 "))), answer);
    }
    // The PIN goes out trimmed, and the rider id r1 is not among the fields sent.
    EXPECT_EQ(functions.calls.first(), "claimDelivery orderId=o1 pin=4321 riderName=Anil");
    functions.calls.clear();
    functions.answer = "ok";
    // Leaving the PIN out differs from a blank one: the call is made, just without a pin field.
    EXPECT_EQ(run(service().claimDelivery("o1", "r1", "Anil")), "ok");
    EXPECT_EQ(functions.calls, QStringList{"claimDelivery orderId=o1 riderName=Anil"});
    functions.answer.clear();
    EXPECT_EQ(run(service().claimDelivery("o1", "r1", "Anil")), "gone");
    EXPECT_TRUE(log.contains("claimDelivery failed for o1: the answer has no result"));

    functions.calls.clear();
    functions.answer = "wrong";
    EXPECT_EQ(run(service().checkDeliveryCode("o1", QString("1234"))), "wrong");
    functions.answer = "ok";
    // A missing code is sent as withoutCode=true in place of the code field, so the two requests
    // can be told apart.
    EXPECT_EQ(run(service().checkDeliveryCode("o1", std::nullopt)), "ok");
    EXPECT_EQ(functions.calls,
              (QStringList{"checkDeliveryCode code=1234 orderId=o1", "checkDeliveryCode orderId=o1 withoutCode=true"}));
    functions.reachable = false;
    // A failed call reads differently per method: the code check says unreachable, while the claim
    // says gone, the same word as for an answer without a result.
    EXPECT_EQ(run(service().checkDeliveryCode("o1", QString("4821"))), "unreachable");
    EXPECT_EQ(run(service().claimDelivery("o1", "r1", "Anil")), "gone");
    EXPECT_TRUE(log.contains("claimDelivery failed for o1: ")) << log.lines().join("\n").toStdString();
    FirebaseService::setFunctions(nullptr);
}

TEST_F(DeliveryTest, TwoDevicesRacingEachAtomicWriteLeaveOneWinner) {
    // Two riders' claims race on the server (its own tests).
    put(delivery("choice", OrderStatus::awaitingAcceptance));
    use(till);
    auto accept = start(service().acceptDeliveryOrder("choice", 30));
    use(tablet);
    auto reject = start(service().rejectDeliveryOrder("choice", "Ravi", "Too far"));
    // Both writes have started by now, so they overlap. Whichever wins, exactly one result is ok,
    // and the stored status must be the winner's: placed for accept, cancelled for reject.
    settle();
    ASSERT_TRUE(accept->has_value() && reject->has_value());
    EXPECT_NE(accept->value().ok(), reject->value().ok());
    EXPECT_EQ(storedOrder("choice").value("status"), QVariant(accept->value().ok() ? "placed" : "cancelled"));
}

TEST_F(DeliveryTest, AtomicWritesOfflineFailAsThePartSays) {
    put(delivery("d", OrderStatus::awaitingAcceptance));
    till.link->setOnline(false);
    EXPECT_EQ(run(service().claimDelivery("d", "r1", "Anil")), "gone");
    EXPECT_FALSE(run(service().acceptDeliveryOrder("d", 30)));
    EXPECT_FALSE(run(service().rejectDeliveryOrder("d", "Ravi", "")));
    EXPECT_TRUE(log.contains("acceptDeliveryOrder failed for d: unavailable"));
}

TEST_F(DeliveryTest, TakingADeliveryOverIsRefusedWithItsReason) {
    WaiterOrder dining = order("dining");
    WaiterOrder pickup = delivery("pickup");
    pickup.isPickup = true;
    WaiterOrder partner = delivery("partner");
    partner.channel = "zomato";
    WaiterOrder gone = delivery("left", OrderStatus::outForDelivery);
    // The stored name has spaces, yet the message below says "Anil". An order with a rider id but
    // no name says "A rider" instead.
    gone.assignedDeliveryBoyId = " r1 ";
    gone.assignedDeliveryBoyName = " Anil ";
    WaiterOrder nameless = delivery("nameless", OrderStatus::outForDelivery);
    nameless.assignedDeliveryBoyId = "r1";
    for (const auto &o : {dining, pickup, partner, gone, nameless, delivery("delivered", OrderStatus::delivered),
                          delivery("cooking", OrderStatus::preparing)})
        put(o);
    // Stores the cooking order again, now with rider r5, so the take-over has a rider to clear.
    WaiterOrder cooking = delivery("cooking", OrderStatus::preparing);
    cooking.assignedDeliveryBoyId = "r5";
    put(cooking);

    struct Case {
        QString id;
        bool take;
        bool ok;
        QString reason;
    };
    // The cases run in order on the same documents. "left" comes twice: taking it over is refused
    // because its rider is out, while giving it back is allowed in that same state.
    const std::vector<Case> cases = {
        {"missing", true, false, "That order no longer exists."},
        {"dining", true, false, "Only a delivery order can be taken over."},
        {"pickup", true, false, "This is a pickup order — the customer collects it."},
        {"partner", true, false, "zomato sends its own rider for this order."},
        {"delivered", true, false,
         "This order is \"delivered\" — it can only be taken over while it is still being cooked or delivered."},
        {"left", true, false, "Anil has already left with this order. Unassign them first if they are not delivering it."},
        {"nameless", true, false,
         "A rider has already left with this order. Unassign them first if they are not delivering it."},
        {"left", false, true, ""},
        {"cooking", true, true, ""},
    };
    for (const auto &c : cases) {
        const auto result = run(service().setSelfHandled(c.id, c.take));
        EXPECT_EQ(result.ok(), c.ok) << c.id.toStdString();
        EXPECT_EQ(result.message(), c.reason) << c.id.toStdString();
    }
    EXPECT_EQ(storedOrder("left").value("assignedDeliveryBoyId"), QVariant(" r1 ")) << "giving back keeps the rider";
    EXPECT_TRUE(storedOrder("cooking").value("assignedDeliveryBoyId").isNull()) << "a stored null, not a deleted key";
    EXPECT_TRUE(storedOrder("cooking").contains("assignedDeliveryBoyId"));
    EXPECT_TRUE(storedOrder("cooking").value("selfHandled").toBool());
}

TEST_F(DeliveryTest, AssigningARider) {
    WaiterOrder pickup = delivery("pickup");
    pickup.isPickup = true;
    put(pickup);
    put(delivery("d"));
    EXPECT_FALSE(run(service().assignDeliveryBoy("pickup", QString("r1"), QString("Anil"))));
    EXPECT_TRUE(log.contains("[assignDeliveryBoy] refused pickup — pickup order is not ours to deliver"));
    EXPECT_TRUE(run(service().assignDeliveryBoy("d", QString("r1"), QString("Anil"))));
    EXPECT_EQ(storedOrder("d").value("assignedDeliveryBoyName"), QVariant("Anil"));
    EXPECT_TRUE(run(service().assignDeliveryBoy("d", std::nullopt, std::nullopt)));
    EXPECT_TRUE(storedOrder("d").value("assignedDeliveryBoyId").isNull());
    EXPECT_FALSE(run(service().assignDeliveryBoy("missing", QString("r1"), QString("Anil"))));
}

TEST_F(DeliveryTest, EditingTheCustomerKeepsThePositionForTheSameAddress) {
    put(delivery("d"));
    put(delivery("done", OrderStatus::delivered));
    put(order("dining"));
    // After trimming, the address equals the stored one, so latitude 25.2 stays. 3 Sea View is
    // another place, for which the old position would be wrong, so both coordinates become null.
    EXPECT_EQ(run(service().updateDeliveryCustomer("d", "  12 Palm Road ", " Meera ", " 050 ")), "ok");
    EXPECT_EQ(storedOrder("d").value("deliveryLat").toDouble(), 25.2);
    EXPECT_EQ(storedOrder("d").value("customerName"), QVariant("Meera"));
    EXPECT_EQ(run(service().updateDeliveryCustomer("d", "3 Sea View", "Meera", "050")), "ok");
    EXPECT_TRUE(storedOrder("d").value("deliveryLat").isNull());
    EXPECT_TRUE(storedOrder("d").value("deliveryLng").isNull());
    EXPECT_EQ(run(service().updateDeliveryCustomer("done", "x", "y", "z")), "finished");
    EXPECT_EQ(run(service().updateDeliveryCustomer("dining", "x", "y", "z")), "not_delivery");
    EXPECT_EQ(run(service().updateDeliveryCustomer("missing", "x", "y", "z")), "gone");
}

TEST_F(DeliveryTest, RiderStagesAndTheirBounds) {
    put(delivery("d"));
    put(delivery("paid"));
    Device slow = device();
    use(slow);
    // The link's 11 s latency is longer than the 10 s the test waits, so both writes are still
    // unconfirmed when the two methods have to answer.
    slow.link->setLatencyMs(11'000);
    auto picked = start(service().markPickedUp("d"));
    // The split is 500 = 200 + 300, card before cash: the checks below want 200 in splitCard and
    // 300 in splitCash.
    auto delivered = start(service().markDelivered("paid", "Split", 500, 200, 300));
    advance(10'000);
    ASSERT_TRUE(picked->has_value() && delivered->has_value());
    EXPECT_FALSE(**picked) << "picked up and on the way count a slow write as failed";
    EXPECT_TRUE(**delivered) << "delivered counts a slow write as queued";
    advance(30'000);  // the client sends its writes one after another
    use(till);
    // The pick-up was answered as failed, yet its write still lands: a false here means not
    // confirmed in time, not undone.
    EXPECT_EQ(storedOrder("d").value("status"), QVariant("outForDelivery"));
    QVariantMap doc = storedOrder("paid");
    EXPECT_EQ(doc.value("splitCash").toDouble(), 300);
    EXPECT_EQ(doc.value("splitCard").toDouble(), 200);
    EXPECT_FALSE(doc.contains("assignedDeliveryBoyId")) << "no rider given, none written";

    WaiterOrder own = delivery("own");
    put(own);
    // This time a rider is given and the payment is not split, so the rider is stored and
    // splitCash is left out.
    EXPECT_TRUE(run(service().markDelivered("own", "Cash", 500, 0, 0, QString("r1"), QString("Anil"))));
    doc = storedOrder("own");
    EXPECT_EQ(doc.value("assignedDeliveryBoyId"), QVariant("r1"));
    EXPECT_FALSE(doc.contains("splitCash"));
    EXPECT_TRUE(run(service().setCollectionVerified("own", true)));
    EXPECT_TRUE(storedOrder("own").value("collectionVerified").toBool());
    run(service().updateDriverLocation("own", 1.5, 2.5));
    EXPECT_EQ(storedOrder("own").value("driverLng").toDouble(), 2.5);
}

}  // namespace
