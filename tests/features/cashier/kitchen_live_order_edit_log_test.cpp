// The audit log of removed lines, cancelled orders and revised bills on an in-process engine.
#include "features/cashier/order/order_edit_log.h"
#include "models/map_read.h"
#include "support/engine_world.h"

#include <gtest/gtest.h>

using namespace features::cashier;

namespace {

// Checks the audit records that OrderEditService keeps under restaurants/u1/order_edits, from
// building their ids to reading them back. Most tests write through the service and then read the
// raw document with stored(path(id)), while the range test goes the other way: it puts raw
// documents and reads them through streamRange and firstList. The record's id contains the time of
// the write, so a test can rebuild it from DateTime::now() only while the clock still stands where
// it stood during the write. The fixture starts that clock at 10:00 on 14 March 2026 and makes one
// device the current one.
class OrderEditLog : public testing_support::EngineWorld {
protected:
    // The 120 milliseconds and 456 microseconds are there so that a time cut to whole seconds or
    // milliseconds shows up in the id and in the stored text.
    OrderEditLog() : EngineWorld(DateTime::local(2026, 3, 14, 10, 0, 0, 120, 456).microsecondsSinceEpoch()) {
        device_ = device();
        use(device_);
    }
    static QString path(const QString &id) { return QStringLiteral("restaurants/u1/order_edits/") + id; }

    testing_support::EngineDevice device_;
};

// Only the item name varies between tests. The entry carries no action, so the "removed" found in
// the stored document comes from logRemoval itself.
OrderEditEntry removal(const QString &item) {
    OrderEditEntry e;
    e.orderId = QStringLiteral("WO-1773462600000");
    e.orderNumber = QStringLiteral("0042");
    e.billNumber = QStringLiteral("ZRBW0007");
    e.itemName = item;
    e.quantity = 2;
    e.price = 120;
    e.reason = QStringLiteral("Customer left");
    e.by = QStringLiteral("Asha");
    return e;
}

// Returns the newest list the stream has given once something arrives. Without an error pointer a
// failure is swallowed and looks like an empty list, so a test that cares about failures must pass
// one.
std::vector<OrderEdit> firstList(const state::Stream<std::vector<OrderEdit>> &stream,
                                 std::exception_ptr *error = nullptr) {
    std::vector<std::vector<OrderEdit>> lists;
    auto sub = stream.listen([&](const std::vector<OrderEdit> &l) { lists.push_back(l); },
                             [&](std::exception_ptr e) {
                                 if (error) *error = e;
                             });
    // Stops at the first list or reported error. The limit of 20 rounds keeps a silent stream from
    // hanging the test.
    for (int i = 0; i < 20 && lists.empty() && !(error && *error); ++i) testing_support::drainEvents();
    return lists.empty() ? std::vector<OrderEdit>() : lists.back();
}

}  // namespace

// The id is order id, time and item name joined by underscores. Letters, digits, hyphens and
// underscores stay. A slash has to go because it would split a Firestore path into further
// segments.
TEST(OrderEditIds, EveryCharacterOutsideTheSafeSetBecomesOneUnderscorePerCodeUnit) {
    // Counting is by UTF-16 unit: the three Arabic letters give three underscores after the
    // separator, so four in a row. The pizza sign is a surrogate pair, so it gives two, and the
    // space after it a third.
    struct Case {
        QString orderId;
        QString item;
        QString id;
    } cases[] = {
        {QStringLiteral("WO-1773462600000"), QStringLiteral("Paneer Tikka (Half)"),
         QStringLiteral("WO-1773462600000_99_Paneer_Tikka__Half_")},
        {QStringLiteral("o.1/x"), QStringLiteral("a_b-c"), QStringLiteral("o_1_x_99_a_b-c")},
        {QStringLiteral("o1"), QString::fromUtf8("شاي"), QStringLiteral("o1_99____")},
        {QStringLiteral("o1"), QString::fromUtf8("🍕 x"), QStringLiteral("o1_99____x")},
        {QStringLiteral("o1"), QString(), QStringLiteral("o1_99_")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OrderEditService::documentId(c.orderId, 99, c.item), c.id) << c.item.toStdString();
}

TEST_F(OrderEditLog, ARemovalIsOnePlainWriteOfTheTenKeysUnderTheTimedId) {
    // A document of the same id is replaced, not merged.
    const DateTime at = DateTime::now();
    // Spelled out by hand instead of calling documentId, so the test also pins the id that
    // logRemoval really uses.
    const QString id = QStringLiteral("WO-1773462600000_%1_Dal__half_").arg(at.microsecondsSinceEpoch());
    put(path(id), {{QStringLiteral("stale"), true}});
    run(OrderEditService(cloud::Firestore::instance()).logRemoval(removal(QStringLiteral("Dal (half)"))));
    const auto doc = stored(path(id));
    ASSERT_TRUE(doc);
    // The list has no "stale", which proves the earlier document was replaced; a merge would have
    // left an eleventh key.
    EXPECT_EQ(doc->keys(), (QStringList{"action", "at", "billNumber", "by", "itemName", "orderId", "orderNumber",
                                        "price", "quantity", "reason"}));
    // The time is stored as local text with six fraction digits and no zone mark. Range queries
    // compare this text, so its shape matters.
    EXPECT_EQ(doc->value("at").toString(), QStringLiteral("2026-03-14T10:00:00.120456"));
    EXPECT_EQ(doc->value("action").toString(), QStringLiteral("removed"));
    EXPECT_EQ(doc->value("quantity").toLongLong(), 2);
    EXPECT_DOUBLE_EQ(doc->value("price").toDouble(), 120);
    const OrderEdit back = OrderEdit::fromMap(id, *doc);
    EXPECT_EQ(back.at, at);
    EXPECT_EQ(back.itemName, QStringLiteral("Dal (half)"));
}

// The stored price is per piece: 150 over 3 pieces gives 50. With 0 pieces there is nothing to
// divide by, so the whole total of 80 becomes the price while the quantity stays 0.
TEST_F(OrderEditLog, CancellationsPriceEachPieceFromTheTotal) {
    struct Case {
        int64_t pieces;
        double total;
        double price;
        QString item;
    } cases[] = {{3, 150, 50, QStringLiteral("2x Tea, 1x Bun")}, {0, 80, 80, QStringLiteral("Order cancelled")}};
    for (const auto &c : cases) {
        OrderCancellation cancel;
        cancel.orderId = QStringLiteral("WO-1");
        cancel.orderNumber = QStringLiteral("0001");
        cancel.by = QStringLiteral("Asha");
        cancel.quantity = c.pieces;
        cancel.total = c.total;
        cancel.itemName = c.item;
        cancel.reason = QStringLiteral("Wrong order");
        run(OrderEditService(cloud::Firestore::instance()).logCancellation(cancel));
        const QString id =
            OrderEditService::documentId(QStringLiteral("WO-1"), DateTime::now().microsecondsSinceEpoch(), c.item);
        const auto doc = stored(path(id));
        ASSERT_TRUE(doc) << c.item.toStdString();
        EXPECT_EQ(doc->value("action").toString(), QStringLiteral("cancelled"));
        EXPECT_EQ(doc->value("quantity").toLongLong(), c.pieces);
        EXPECT_DOUBLE_EQ(doc->value("price").toDouble(), c.price);
        // Gives the next cancellation a time of its own.
        clock->advance(1);
    }
}

TEST_F(OrderEditLog, ASlowOrFailingCloudIsLoggedAfterSixSecondsAndTheFlowGoesOn) {
    device_.link->setOnline(false);
    // The lambda captures nothing on purpose: captures live in the temporary closure, which is
    // gone once this statement ends, while the coroutine is still suspended.
    auto done = start([]() -> QCoro::Task<bool> {
        co_await OrderEditService(cloud::Firestore::instance()).logRemoval(removal(QStringLiteral("Tea")));
        co_return true;
    }());
    // The two steps pin the limit exactly: still waiting at 5,999 ms, finished at 6,000. Reaching
    // co_return shows that the failure ended in the log and was not thrown at the caller.
    advance(5'999);
    EXPECT_FALSE(*done);
    advance(1);
    ASSERT_TRUE(*done);
    EXPECT_TRUE(log.contains(QStringLiteral("OrderEditService.logRemoval failed: ")));
}

TEST_F(OrderEditLog, WithoutAScopeNothingIsWrittenOrLoggedAndTheRangeIsOneEmptyList) {
    signedIn = false;
    run(OrderEditService(cloud::Firestore::instance()).logRemoval(removal(QStringLiteral("Tea"))));
    // Looks at the very id the write would have used had there been a scope.
    EXPECT_FALSE(stored(path(OrderEditService::documentId(
        QStringLiteral("WO-1773462600000"), DateTime::now().microsecondsSinceEpoch(), QStringLiteral("Tea")))));
    EXPECT_FALSE(log.contains(QStringLiteral("OrderEditService")));
    int lists = 0;
    auto sub = OrderEditService(cloud::Firestore::instance())
                   .streamRange(DateTime::now(), DateTime::now())
                   .listen([&](const std::vector<OrderEdit> &l) {
                       ++lists;
                       EXPECT_TRUE(l.empty());
                   });
    // The count is checked without draining events, so the empty list must arrive during listen
    // itself.
    EXPECT_EQ(lists, 1);
}

// Text that is no date falls back to 1 January 2000, and 2.9 is cut to 2, but a value of another
// kind, such as a number for "at", throws.
TEST(OrderEditMaps, MissingKeysTakeTheirDefaultsAndWrongKindsFail) {
    const OrderEdit blank = OrderEdit::fromMap(QStringLiteral("d1"), {});
    EXPECT_EQ(blank.id, QStringLiteral("d1"));
    EXPECT_EQ(blank.action, QStringLiteral("removed"));
    EXPECT_EQ(blank.quantity, 0);
    EXPECT_EQ(blank.at, DateTime::local(2000, 1, 1));
    const OrderEdit odd = OrderEdit::fromMap(QStringLiteral("d2"), {{"at", "yesterday"}, {"quantity", 2.9}});
    EXPECT_EQ(odd.at, DateTime::local(2000, 1, 1));
    EXPECT_EQ(odd.quantity, 2);
    EXPECT_THROW(OrderEdit::fromMap(QStringLiteral("d3"), {{"quantity", "two"}}), MapReadError);
    EXPECT_THROW(OrderEdit::fromMap(QStringLiteral("d4"), {{"itemName", 5}}), MapReadError);
    EXPECT_THROW(OrderEdit::fromMap(QStringLiteral("d5"), {{"at", 5}}), MapReadError);
}

// The bounds are given as 18:00 to 09:00 of one day, yet the whole day comes back, so only their
// dates count. Midnight at the start is included and the next midnight is not.
TEST_F(OrderEditLog, ARangeHoldsItsDaysTextBoundsLatestFirst) {
    auto edit = [&](const QString &id, const QString &at) {
        put(path(id), {{"orderId", "o"}, {"itemName", id}, {"at", at}, {"action", "removed"}});
    };
    edit(QStringLiteral("early"), QStringLiteral("2026-03-14T00:00:00.000"));
    edit(QStringLiteral("late"), QStringLiteral("2026-03-14T23:59:59.000"));
    // The day runs up to the next midnight: the last half second still belongs to it.
    edit(QStringLiteral("lastHalfSecond"), QStringLiteral("2026-03-14T23:59:59.500"));
    edit(QStringLiteral("nextMidnight"), QStringLiteral("2026-03-15T00:00:00.000"));
    edit(QStringLiteral("before"), QStringLiteral("2026-03-13T23:59:59.999"));
    edit(QStringLiteral("garbled"), QStringLiteral("2026-03-14T12:xx"));
    edit(QStringLiteral("noon"), QStringLiteral("2026-03-14T12:00:00.000"));
    const auto list = firstList(OrderEditService(cloud::Firestore::instance())
                                    .streamRange(DateTime::local(2026, 3, 14, 18), DateTime::local(2026, 3, 14, 9)));
    QStringList ids;
    for (const auto &e : list) ids << e.id;
    // "garbled" lies inside the text bounds and is kept. It comes last because its time reads as
    // the year 2000; ordered by text it would stand before "noon".
    EXPECT_EQ(ids, (QStringList{"lastHalfSecond", "late", "noon", "early", "garbled"}));

    // One unreadable record fails the whole answer instead of being left out of it.
    put(path(QStringLiteral("broken")), {{"at", "2026-03-14T13:00:00.000"}, {"quantity", "many"}});
    std::exception_ptr error;
    firstList(OrderEditService(cloud::Firestore::instance())
                  .streamRange(DateTime::local(2026, 3, 14), DateTime::local(2026, 3, 14)),
              &error);
    EXPECT_TRUE(error) << "a record of the wrong kind turns the answer into an error";
}
