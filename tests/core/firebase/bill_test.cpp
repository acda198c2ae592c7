/*
 * Checks both directions of a bill's trip to the cloud: what a push writes, and how a cloud
 * document becomes a Bill again. The push tests run syncBill to its end through the gateway
 * fixture, then look at the stored document, the commit count and the log, because the push
 * returns nothing and does not throw on failure. The reader tests need no fixture; they hand small
 * maps straight to billFromCloud and look for a bill, an empty result or a MapReadError. Both
 * halves share one sample bill, so changing it changes the document expected of a push.
 */
#include "models/bill.h"
#include "cloud/value/timestamp.h"
#include "gateway_fixture.h"
#include "models/map_read.h"
#include "support/test_support.h"

#include <cstdlib>
#include <ctime>

using testing_support::runTask;

namespace {

// Made of the owner's root, the collection and the sample bill's id, so it holds only while the
// session's uid is u1 and sampleBill keeps the id B-1.
const QString kPath = QStringLiteral("restaurants/u1/bills/B-1");

// Sets some optional fields and leaves others alone, so that one document shows both real values
// and the nulls or zeros of unset ones. The amounts agree with each other: 2 x 100 = 200, and 200
// + 5 + 5 = 210.
Bill sampleBill() {
    Bill b;
    b.id = QStringLiteral("B-1");
    b.billNumber = QStringLiteral("C2-17");
    b.dateTime = DateTime::local(2024, 3, 5, 14, 7, 9, 120);
    b.orderType = QStringLiteral("Dining");
    b.tableNumber = 4;
    b.subtotal = 200;
    b.cgst = 5;
    b.sgst = 5;
    b.total = 210;
    b.paymentMethod = QStringLiteral("Card");
    b.isPrinted = true;
    b.isCancelled = true;
    b.cancelReason = QStringLiteral("test");
    b.cancelledAt = DateTime::local(2024, 3, 5, 15, 0);
    b.counterId = QStringLiteral("C2");
    b.isPickup = true;
    b.deliveryLat = 12.5;
    b.commissionRate = 18;
    BillItem line;
    line.menuItemId = QStringLiteral("m1");
    line.name = QStringLiteral("Tea");
    line.price = 100;
    line.quantity = 2;
    line.isVeg = true;
    line.addOns.push_back(AddOn{QStringLiteral("a1"), QStringLiteral("Sugar"), 5, std::nullopt, {}});
    b.items.push_back(line);
    return b;
}

class BillPushTest : public GatewayTest {};

// Compares the complete document, so a key added to or dropped from the push has to be matched
// here. Unset optional texts appear as explicit nulls, not as absent keys. The 330 minutes are the
// zone the suite runs in, UTC+5:30.
TEST_F(BillPushTest, PushWritesTheWholeDocument) {
    runTask(FirebaseService::syncBill(sampleBill()));
    // Taken after the push and still equal to the written stamps, because the test clock stands
    // still until a test advances it.
    const cloud::Timestamp at = nowStamp();
    // The number kinds matter: counts such as tableNumber and quantity go out as 64-bit integers,
    // amounts as doubles. The reader raises on a tableNumber of 3.0, so a count written as a
    // double could not be read back.
    const QVariantMap expected{
        {"id", "B-1"},
        {"updatedAt", QVariant::fromValue(at)},
        {"billNumber", "C2-17"},
        {"dateTime", "2024-03-05T14:07:09.120"},
        {"tzOffsetMinutes", qlonglong(330)},
        {"orderType", "Dining"},
        {"tableNumber", qlonglong(4)},
        {"seatNumber", null()},
        {"subtotal", 200.0},
        {"cgst", 5.0},
        {"sgst", 5.0},
        {"total", 210.0},
        {"zoneCharge", 0.0},
        {"zoneName", null()},
        {"isCancelled", true},
        {"cancelReason", "test"},
        {"cancelledBy", null()},
        {"cancelledAt", "2024-03-05T15:00:00.000"},
        {"kitchenOrderId", null()},
        {"discountAmount", 0.0},
        {"discountType", null()},
        {"discountValue", 0.0},
        {"discountReason", null()},
        {"customerPhone", null()},
        {"deliveryAddress", null()},
        {"deliveryLat", 12.5},
        {"deliveryLng", null()},
        {"paymentMethod", "Card"},
        {"deliveryCharge", 0.0},
        {"deliveryOtp", null()},
        {"roundOff", 0.0},
        {"orderId", null()},
        {"vatInclusive", false},
        {"sessionId", null()},
        {"counterId", "C2"},
        {"splitCash", 0.0},
        {"splitCard", 0.0},
        {"splitCredit", 0.0},
        {"buyerName", null()},
        {"buyerTrn", null()},
        {"buyerAddress", null()},
        {"tipAmount", 0.0},
        {"isPickup", true},
        {"staffName", null()},
        {"customerName", null()},
        {"channel", null()},
        {"aggregatorRef", null()},
        {"commissionRate", 18.0},
        {"loyaltyPhone", null()},
        {"cardBrand", null()},
        {"isPrinted", true},
        {"items", QVariantList{QVariantMap{
                      {"menuItemId", "m1"},
                      {"name", "Tea"},
                      {"price", 100.0},
                      {"quantity", qlonglong(2)},
                      {"isVeg", true},
                      {"parcelQty", qlonglong(1)},
                      {"variationName", null()},
                      {"addOns", QVariantList{QVariantMap{
                                     {"id", "a1"}, {"name", "Sugar"}, {"price", 5.0}, {"parcelPrice", null()}}}},
                      {"comboComponents", QVariantList{}},
                      {"note", null()},
                      {"nameAr", null()},
                  }}},
        {"createdAt", QVariant::fromValue(at)},
    };
    // Must be an ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(stored(kPath));
    expectSameDocument(*stored(kPath), expected);
}

// The second push happens one minute after the first. As both stamps equal the later time,
// createdAt tells when the bill was last pushed, not when it first reached the cloud.
TEST_F(BillPushTest, EveryPushStampsBothServerTimes) {
    runTask(FirebaseService::syncBill(sampleBill()));
    clock->advance(60'000);
    runTask(FirebaseService::syncBill(sampleBill()));
    const QVariantMap doc = *stored(kPath);
    EXPECT_EQ(doc.value("createdAt").value<cloud::Timestamp>(), nowStamp());
    EXPECT_EQ(doc.value("updatedAt").value<cloud::Timestamp>(), nowStamp());
}

// A push merges into the stored document. An unset counterId and a false isPickup leave their keys
// out, so the earlier C2 and true survive; an unset cancelReason is written as null and does wipe
// the old text. Which group a key belongs to decides whether a later push can clear it.
TEST_F(BillPushTest, KeysLeftOutKeepTheirCloudValues) {
    runTask(FirebaseService::syncBill(sampleBill()));
    Bill plain = sampleBill();
    plain.counterId.reset();
    plain.isPickup = false;
    plain.cancelReason.reset();
    runTask(FirebaseService::syncBill(plain));
    const QVariantMap doc = *stored(kPath);
    EXPECT_EQ(doc.value("counterId"), QVariant("C2"));
    EXPECT_EQ(doc.value("isPickup"), QVariant(true));
    EXPECT_TRUE(doc.value("cancelReason").isNull());
}

// The offset is the one at the bill's own time, not at the push.
TEST_F(BillPushTest, OffsetFollowsTheBillsOwnDate) {
    // The zone belongs to the whole process, so the old value is kept to be put back for the tests
    // that expect 330.
    const QByteArray oldTz = qgetenv("TZ");
    setenv("TZ", "Europe/London", 1);
    // Makes the C library take up the changed TZ; the local times built below depend on it.
    tzset();
    // Now is set to July, when London is an hour ahead of UTC. An offset taken at the push would
    // be 60 for both bills, so the winter bill's 0 can only come from its own date.
    clock->setNowMicros(DateTime::local(2024, 7, 1, 12).microsecondsSinceEpoch());
    Bill winter = sampleBill();
    winter.dateTime = DateTime::local(2024, 1, 15, 20);
    runTask(FirebaseService::syncBill(winter));
    // Read before the second push, which has the same bill id and overwrites this document.
    const qlonglong winterOffset = stored(kPath)->value("tzOffsetMinutes").toLongLong();
    Bill summer = sampleBill();
    summer.dateTime = DateTime::local(2024, 6, 15, 20);
    runTask(FirebaseService::syncBill(summer));
    const qlonglong summerOffset = stored(kPath)->value("tzOffsetMinutes").toLongLong();
    // The zone goes back before the checks, so a failed expectation cannot leave London time
    // behind.
    setenv("TZ", oldTz.constData(), 1);
    tzset();
    // London keeps UTC in January and UTC+1 in June, hence 0 and 60 minutes.
    EXPECT_EQ(winterOffset, 0);
    EXPECT_EQ(summerOffset, 60);
}

// A bill read back from a zoned text is held in UTC; the cloud still gets local wall-clock texts.
TEST_F(BillPushTest, BillHeldInUtcGoesOutInLocalTime) {
    // The same moments as in sampleBill, held in UTC: 08:37:09.120 plus 5:30 is 14:07:09.120, and
    // 09:30 plus 5:30 is 15:00. The texts must therefore equal those of the local bill, without
    // any zone mark.
    Bill b = sampleBill();
    b.dateTime = DateTime::utc(2024, 3, 5, 8, 37, 9, 120);
    b.cancelledAt = DateTime::utc(2024, 3, 5, 9, 30);
    runTask(FirebaseService::syncBill(b));
    const QVariantMap doc = *stored(kPath);
    EXPECT_EQ(doc.value("tzOffsetMinutes"), QVariant(qlonglong(330)));
    EXPECT_EQ(doc.value("dateTime"), QVariant("2024-03-05T14:07:09.120"));
    EXPECT_EQ(doc.value("cancelledAt"), QVariant("2024-03-05T15:00:00.000"));
}

// Session and signed-in account are both emptied, so neither can supply an owner. Having no root
// is a quiet no-op, unlike a refused write, which leaves a log line.
TEST_F(BillPushTest, WithoutRootNothingIsWrittenOrLogged) {
    session.clear();
    device.setSignedInUid(std::nullopt);
    runTask(FirebaseService::syncBill(sampleBill()));
    EXPECT_EQ(device.commits(), 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

// That runTask returns normally is part of the check: the error stays inside syncBill, and the log
// line is its only trace.
TEST_F(BillPushTest, FailureIsLoggedAndSwallowed) {
    refuseWritesUnder(QStringLiteral("restaurants/u1/bills"));
    runTask(FirebaseService::syncBill(sampleBill()));
    EXPECT_FALSE(stored(kPath));
    EXPECT_TRUE(log.contains(QStringLiteral("syncBill failed: permission-denied")));
}

// Appended to the collection, this id would give restaurants/u1/bills/x/bills/y, which is itself a
// well-formed document path in a nested collection. The refusal has to come from checking the id,
// and no commit is counted.
TEST_F(BillPushTest, IdThatIsAPathIsRefused) {
    Bill b = sampleBill();
    b.id = QStringLiteral("x/bills/y");
    runTask(FirebaseService::syncBill(b));
    EXPECT_EQ(device.commits(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("syncBill failed: invalid-argument")));
}

// ---- reader ----

QVariantMap minimalDoc() {
    // The date is the one key the reader cannot do without. The text has no zone and is read as
    // local time.
    return QVariantMap{{"dateTime", "2024-03-05T14:07:09.120"}};
}

// A date that is absent, null, empty or unparseable gives no bill but does not throw. A date of
// another kind, such as a number, raises instead; see WrongKindsRaise.
TEST(BillReaderTest, RefusedDocuments) {
    const QVariant dates[] = {QVariant(), null(), QVariant("not a date"), QVariant("")};
    for (const QVariant &d : dates) {
        QVariantMap doc;
        // An invalid variant stands for the missing key, so the first case is an entirely empty
        // document.
        if (d.isValid()) doc.insert("dateTime", d);
        EXPECT_EQ(FirebaseService::billFromCloud(doc, "doc1"), std::nullopt) << d.toString().toStdString();
    }
}

// With no id in the map, the document's name passed as the second argument becomes the bill's id.
TEST(BillReaderTest, DefaultsOfMissingKeys) {
    const std::optional<Bill> b = FirebaseService::billFromCloud(minimalDoc(), "doc1");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->id, "doc1");
    EXPECT_EQ(b->billNumber, "");
    EXPECT_EQ(b->orderType, "Parcel");
    EXPECT_EQ(b->paymentMethod, "Cash");
    EXPECT_EQ(b->dateTime, DateTime::local(2024, 3, 5, 14, 7, 9, 120));
    EXPECT_TRUE(b->items.empty());

    // A null counts as a missing key and gets the same default.
    QVariantMap withNull = minimalDoc();
    withNull.insert("orderType", null());
    EXPECT_EQ(FirebaseService::billFromCloud(withNull, "doc1")->orderType, "Parcel");
}

// These two keys forgive a wrong kind: the text "true" reads as false and a number as no
// cancellation time. isCancelled is strict and raises on a text, so the two flags are not read
// alike.
TEST(BillReaderTest, LenientKeys) {
    QVariantMap doc = minimalDoc();
    doc.insert("isPickup", "true");
    doc.insert("cancelledAt", qlonglong(1700000000));
    const std::optional<Bill> b = FirebaseService::billFromCloud(doc, "doc1");
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->isPickup);
    EXPECT_EQ(b->cancelledAt, std::nullopt);
}

TEST(BillReaderTest, WrongKindsRaise) {
    // Each value is put on top of an otherwise readable document, so the key under test alone
    // causes the throw. Whole doubles are not rounded into counts: 3.0 fails for tableNumber, as
    // 2.0 does for a line's quantity.
    const std::pair<const char *, QVariant> cases[] = {
        {"tableNumber", 3.0},
        {"seatNumber", "2"},
        {"total", "12"},
        {"isCancelled", "yes"},
        {"items", QVariantMap{}},
        {"dateTime", qlonglong(1700000000)},
        {"billNumber", qlonglong(5)},
        {"vatInclusive", qlonglong(1)},
        {"items", QVariantList{QVariantMap{{"quantity", 2.0}}}},
        {"items", QVariantList{QVariantMap{{"price", "12"}}}},
    };
    for (const auto &[key, value] : cases) {
        QVariantMap doc = minimalDoc();
        doc.insert(key, value);
        EXPECT_THROW(FirebaseService::billFromCloud(doc, "doc1"), MapReadError) << key;
    }
}

// The lines are read before the date decides; the other keys only after it.
TEST(BillReaderTest, UndatedDocumentRaisesOnlyForItsLines) {
    // tableNumber 3.0 and total "12" raise when the document has a date, but here they are never
    // reached and the result is simply empty. Moving the date check ahead of the lines would flip
    // the first three rows.
    const struct {
        const char *key;
        QVariant value;
        bool raises;
    } cases[] = {
        {"items", QVariantMap{}, true},
        {"items", QVariantList{QVariantMap{{"parcelQty", 1.0}}}, true},
        {"items", QVariantList{QVariantMap{{"isVeg", "no"}}}, true},
        {"items", QVariantList{"stray", QVariantMap{{"name", "Tea"}}}, false},
        {"tableNumber", 3.0, false},
        {"total", "12", false},
    };
    for (const auto &c : cases) {
        const QVariantMap doc{{c.key, c.value}};
        if (c.raises)
            EXPECT_THROW(FirebaseService::billFromCloud(doc, "doc1"), MapReadError) << c.key;
        else
            EXPECT_EQ(FirebaseService::billFromCloud(doc, "doc1"), std::nullopt) << c.key;
    }
}

// The stray text is dropped without an error, leaving one line out of two entries. A line that has
// only a name counts as one piece, one parcel and vegetarian.
TEST(BillReaderTest, LinesKeepOnlyMapsAndTakeTheirDefaults) {
    QVariantMap doc = minimalDoc();
    doc.insert("items", QVariantList{"stray", QVariantMap{{"name", "Tea"}}});
    const std::optional<Bill> b = FirebaseService::billFromCloud(doc, "doc1");
    ASSERT_TRUE(b);
    // Guards the indexing below, which is undefined on an empty list.
    ASSERT_EQ(b->items.size(), 1u);
    EXPECT_EQ(b->items[0].name, "Tea");
    EXPECT_EQ(b->items[0].quantity, 1);
    EXPECT_EQ(b->items[0].parcelQty, 1);
    EXPECT_TRUE(b->items[0].isVeg);
}

// The name passed in is "other", so the bills can be equal only if the id inside the map, B-1,
// wins over the document's name.
TEST(BillReaderTest, PushedBillReadsBack) {
    Bill b = sampleBill();
    QVariantMap doc = b.toMap();
    EXPECT_EQ(FirebaseService::billFromCloud(doc, "other"), b);
}

}  // namespace
