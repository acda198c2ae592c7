/*
 * Pins how purchase bills and their item lines are read from and written to variant maps, and how
 * the due date follows from them. A full credit bill is the base for the round trips, and changed
 * copies show how unset values are stored. The readers then get sparse, odd and wrongly typed
 * maps: missing or unreadable dates take the frozen clock, while other values of the wrong kind
 * throw MapReadError.
 */
#include "models/purchase_bill.h"

#include "cloud/value/timestamp.h"
#include "core/utils/clock.h"
#include "models/map_read.h"

#include <gtest/gtest.h>

namespace {

class PurchaseBillTest : public ::testing::Test {
protected:
    // Has to precede clock, whose initialiser uses it.
    const DateTime now = DateTime::local(2025, 3, 5, 12, 0);
    ScopedManualClock clock{now.microsecondsSinceEpoch()};
};

PurchaseBill creditBill() {
    PurchaseBill b;
    b.id = "pb-1";
    b.number = "PI-0007";
    b.date = DateTime::local(2025, 3, 1, 10);
    b.supplierPartyId = "party-9";
    b.supplierName = "Fresh Farms";
    b.supplierInvoiceNo = "FF/221";
    b.paymentType = "Credit";
    b.creditDays = 7;
    b.vatInclusive = true;
    b.items = {PurchaseItem{"inv-1", "Milk", "ltr", 10, 52.5, 0, 26.25, 551.25, 5.0, "Dairy"},
               PurchaseItem{std::nullopt, "Bags", "pcs", 100, 1, 5, 0, 95, std::nullopt, std::nullopt}};
    b.subtotal = 646.25;
    b.billDiscount = 6.25;
    b.vatTotal = 26.25;
    b.grandTotal = 640;
    b.remarks = "urgent";
    b.createdAt = DateTime::local(2025, 3, 1, 10, 5, 0, 123);
    b.editedAt = DateTime::local(2025, 3, 2, 9);
    b.ledgerEntryId = "entry-3";
    return b;
}

TEST_F(PurchaseBillTest, MapRoundTripAndOptionalKeys) {
    const PurchaseBill b = creditBill();
    const QVariantMap map = b.toMap();
    EXPECT_EQ(map.size(), 20);
    EXPECT_EQ(map.value("date").toString(), "2025-03-01T10:00:00.000");
    // Whole counts are stored as 64-bit integers, and the type is checked because toInt-style
    // reading would hide a change.
    EXPECT_EQ(map.value("creditDays").typeId(), QMetaType::LongLong);
    EXPECT_EQ(PurchaseBill::fromMap(map), b);

    // Unset values are stored in two ways: editedAt and ledgerEntryId lose their keys, while
    // supplierPartyId keeps its key with a null. Both read back as unset.
    PurchaseBill cash = b;
    cash.paymentType = "Cash";
    cash.supplierPartyId.reset();
    cash.editedAt.reset();
    cash.ledgerEntryId.reset();
    const QVariantMap cashMap = cash.toMap();
    EXPECT_FALSE(cashMap.contains("editedAt"));
    EXPECT_FALSE(cashMap.contains("ledgerEntryId"));
    // Presence is asserted first, since looking up a missing key would give a null value too.
    ASSERT_TRUE(cashMap.contains("supplierPartyId"));
    EXPECT_TRUE(cashMap.value("supplierPartyId").isNull());
    EXPECT_EQ(PurchaseBill::fromMap(cashMap), cash);

    // Index 1 is the bags line, whose tax rate, category and inventory id are unset.
    const QVariantMap bagLine = cashMap.value("items").toList()[1].toMap();
    EXPECT_FALSE(bagLine.contains("taxRate"));
    EXPECT_FALSE(bagLine.contains("category"));
    EXPECT_TRUE(bagLine.value("inventoryItemId").isNull());
}

TEST_F(PurchaseBillTest, SparseDocumentIsACashBillDatedNow) {
    const PurchaseBill b = PurchaseBill::fromMap({{"id", "pb-2"}});
    EXPECT_EQ(b.id, "pb-2");
    EXPECT_EQ(b.paymentType, "Cash");
    EXPECT_EQ(b.date, now);
    EXPECT_EQ(b.createdAt, now);
    EXPECT_FALSE(b.editedAt);
    EXPECT_TRUE(b.items.empty());
    EXPECT_EQ(b.grandTotal, 0);
    EXPECT_FALSE(b.supplierPartyId);
    EXPECT_EQ(PurchaseItem::fromMap({}).unit, "pcs");
}

TEST_F(PurchaseBillTest, DatesComeFromTextOnly) {
    struct Case {
        const char *what;
        QVariant stored;
        DateTime expected;
    };
    // Only text is read as a date. A cloud timestamp does not throw here but falls back to the
    // clock, just like text without a date.
    const Case cases[] = {
        {"a date", QVariant("2025-03-01"), DateTime::local(2025, 3, 1)},
        {"a date and time", QVariant("2025-03-01T18:45:10.500"), DateTime::local(2025, 3, 1, 18, 45, 10, 500)},
        {"a cloud timestamp", QVariant::fromValue(cloud::Timestamp::fromDateTime(DateTime::local(2025, 1, 1))), now},
        {"no date", QVariant("soon"), now},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PurchaseBill::fromMap({{"date", c.stored}}).date, c.expected) << c.what;
        // An unset editedAt is compared as now, which lets one expected column serve both fields.
        EXPECT_EQ(PurchaseBill::fromMap({{"editedAt", c.stored}}).editedAt.value_or(now), c.expected) << c.what;
    }
}

TEST_F(PurchaseBillTest, CountsTruncateAndDueDateAddsWholeDays) {
    // 7.9 is cut to 7 and not rounded, so 1 March at 10:00 falls due on 8 March, with the time of
    // day kept. Without credit days the due date is the bill date.
    const PurchaseBill b = PurchaseBill::fromMap({{"creditDays", 7.9}, {"date", "2025-03-01T10:00:00"}});
    EXPECT_EQ(b.creditDays, 7);
    EXPECT_EQ(b.dueDate(), DateTime::local(2025, 3, 8, 10));
    EXPECT_EQ(PurchaseBill::fromMap({{"date", "2025-03-01T10:00:00"}}).dueDate(), DateTime::local(2025, 3, 1, 10));
}

TEST_F(PurchaseBillTest, ItemsKeepOnlyObjectsAndWrongKindsFail) {
    // The stray 5 is skipped and the maps keep their order, so index 1 is the oil line.
    const PurchaseBill b = PurchaseBill::fromMap(
        {{"items", QVariantList{5, QVariantMap{{"name", "Rice"}}, QVariantMap{{"name", "Oil"}, {"qty", 2}}}}});
    ASSERT_EQ(b.items.size(), 2u);
    EXPECT_EQ(b.items[1].qty, 2.0);
    // A numeric bill number is turned into text, whereas supplierPartyId below rejects the same
    // value.
    EXPECT_EQ(PurchaseBill::fromMap({{"number", 12}}).number, "12");

    // Each map has one bad value, and a bad value inside an item fails the whole bill. The message
    // prints only the top-level key, so the four items cases look alike when they fail.
    const QVariantMap failing[] = {
        {{"supplierPartyId", 12}},
        {{"ledgerEntryId", true}},
        {{"creditDays", "7"}},
        {{"grandTotal", "640"}},
        {{"vatInclusive", "true"}},
        {{"items", "Rice"}},
        {{"items", QVariantList{QVariantMap{{"qty", "2"}}}}},
        {{"items", QVariantList{QVariantMap{{"category", 3}}}}},
        {{"items", QVariantList{QVariantMap{{"taxRate", "5"}}}}},
    };
    for (const QVariantMap &m : failing)
        EXPECT_THROW(PurchaseBill::fromMap(m), MapReadError) << m.firstKey().toStdString();
}

}  // namespace
