/*
 * Writes orders through a Firestore client, linked in process to the test engine, and checks which
 * of them come out with an `orderNumber`. The fixture connects as `own1`, and `write()` merges the
 * data, waits for the write and drains events, so that `numberOf()` can be called straight
 * afterwards. The tests cover the separate count of a business, numbers that must be kept, and a
 * listener that receives the number.
 */
#include "functions_fixture.h"

#include "cloud/client/firestore.h"
#include "cloud/client/in_process_transport.h"

using namespace functions_testing;

namespace {

class OrderNumberTest : public FunctionsWorld {
protected:
    OrderNumberTest() : link(std::make_shared<cloud::InProcessTransport>(engine, owner("own1"))) {
        db = cloud::Firestore::connect(link);
    }
    void write(const QString &path, const QVariantMap &data) {
        clock->advance(1);  // each write at a time of its own, as on a real clock
        // Merging leaves fields not named in `data` alone, so a test can later delete
        // `orderNumber` by itself.
        testing_support::runTask(db.doc(path).set(data, cloud::SetOptions::merge()));
        testing_support::drainEvents();
    }
    // A missing document and a missing field both give an invalid QVariant.
    QVariant numberOf(const QString &path) { return stored(path).value_or(QVariantMap{}).value("orderNumber"); }

    std::shared_ptr<cloud::InProcessTransport> link;
    // A placeholder until the constructor body connects over `link`.
    cloud::Firestore db = cloud::Firestore::notStarted("unused");
};

TEST_F(OrderNumberTest, FirstRoundsAreNumberedPerRoot) {
    write("restaurants/own1/waiter_orders/WO-1", {{"id", "WO-1"}, {"status", "placed"}});
    write("restaurants/own1/waiter_orders/WO-2", {{"id", "WO-2"}, {"orderNumber", ""}});
    // The business counts for itself: 0001 again, although `own1` has reached 0002.
    write("restaurants/own1/businesses/b1/waiter_orders/WO-3", {{"id", "WO-3"}});
    EXPECT_EQ(numberOf("restaurants/own1/waiter_orders/WO-1"), QVariant("0001"));
    EXPECT_EQ(numberOf("restaurants/own1/waiter_orders/WO-2"), QVariant("0002"));
    EXPECT_EQ(numberOf("restaurants/own1/businesses/b1/waiter_orders/WO-3"), QVariant("0001"));
    EXPECT_EQ(stored("restaurants/own1/waiter_orders/WO-1")->value("status").toString(), "placed");
}

TEST_F(OrderNumberTest, OrdersThatCarryANumberOrAreChangedLaterKeepTheirs) {
    write("restaurants/own1/waiter_orders/WO-1", {{"id", "WO-1"}, {"parentOrderId", "WO-0"}, {"orderNumber", "0042"}});
    write("restaurants/own1/waiter_orders/WO-2", {{"id", "WO-2"}, {"orderNumber", "0007"}});
    // Gets 0001, so the carried 0042 and 0007 did not move the count.
    write("restaurants/own1/waiter_orders/WO-3", {{"id", "WO-3"}});
    EXPECT_EQ(numberOf("restaurants/own1/waiter_orders/WO-1"), QVariant("0042"));
    EXPECT_EQ(numberOf("restaurants/own1/waiter_orders/WO-2"), QVariant("0007"));
    EXPECT_EQ(numberOf("restaurants/own1/waiter_orders/WO-3"), QVariant("0001"));
    write("restaurants/own1/waiter_orders/WO-3", {{"orderNumber", cloud::FieldValue::deleteField()}});
    EXPECT_FALSE(numberOf("restaurants/own1/waiter_orders/WO-3").isValid()) << "only a newly written order is numbered";
    write("restaurants/own1/other/WO-9", {{"id", "WO-9"}});
    EXPECT_FALSE(numberOf("restaurants/own1/other/WO-9").isValid());
}

TEST_F(OrderNumberTest, TheWritingDeviceSeesTheNumberArrive) {
    QString seen;
    auto reg = db.doc("restaurants/own1/waiter_orders/WO-5").listen([&](const cloud::DocumentSnapshot &s) {
        // Snapshots without a number yet are passed over.
        if (s.get("orderNumber").typeId() == QMetaType::QString) seen = s.get("orderNumber").toString();
    });
    write("restaurants/own1/waiter_orders/WO-5", {{"id", "WO-5"}});
    testing_support::drainEvents();
    EXPECT_EQ(seen, "0001");
    reg.remove();
}

}  // namespace
