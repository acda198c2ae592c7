/*
 * Checks stock items, movements and requests in the two forms they are stored in: string-keyed
 * maps and box records of indexed, typed fields. The sample builders supply filled records, which
 * tests write, alter by a field and read back. The readers are lenient about dates and absent
 * optional values, but throw MapReadError or box::ReadError for numbers of the wrong kind. A
 * manual clock makes the time used for unreadable dates predictable.
 */
#include "models/inventory.h"

#include "box_bytes.h"
#include "cloud/value/timestamp.h"
#include "core/utils/clock.h"
#include "models/map_read.h"
#include "record_body_util.h"

#include <gtest/gtest.h>

namespace {

class InventoryTest : public ::testing::Test {
protected:
    // Must stay declared before clock: members are initialised in declaration order, and the clock
    // starts from this value.
    const DateTime now = DateTime::local(2025, 7, 1, 8);
    ScopedManualClock clock{now.microsecondsSinceEpoch()};
};

// Quantity is below zero here, so the round trips also show that negative stock survives both
// forms.
InventoryItem milk() {
    return InventoryItem{
        "inv-1", "Milk", "Dairy", "ltr", -2.5, 52.75, 10, "toned", DateTime::local(2025, 6, 30, 21, 5)};
}

// Source and note differ from their defaults, "manual" and empty, so a field lost on the way shows
// as inequality. The time carries 5 ms for the same reason.
StockMovement restock() {
    return StockMovement{"mv-1",
                         "inv-1",
                         "Milk",
                         "Dairy",
                         "ltr",
                         12,
                         51.5,
                         "in",
                         "restock",
                         DateTime::local(2025, 6, 30, 9, 0, 0, 5),
                         "morning delivery"};
}

// A date that can't be read never throws: "yesterday", a flag and a missing key all give the
// clock's current time.
TEST_F(InventoryTest, DateReaderTakesTextMillisecondsDateTimesAndTimestamps) {
    const DateTime when = DateTime::local(2025, 6, 2, 14, 30, 0, 125);
    struct Case {
        const char *what;
        QVariant stored;
        DateTime expected;
    };
    const Case cases[] = {
        {"ISO text", QVariant("2025-06-02T14:30:00.125"), when},
        {"a date", QVariant("2025-06-02"), DateTime::local(2025, 6, 2)},
        {"epoch milliseconds", QVariant(qlonglong(when.millisecondsSinceEpoch())), when},
        {"date-time value", QVariant::fromValue(when), when},
        {"cloud timestamp", QVariant::fromValue(cloud::Timestamp::fromDateTime(when)), when},
        {"text that is no date", QVariant("yesterday"), now},
        {"a flag", QVariant(true), now},
        {"missing", QVariant(), now},
    };
    for (const Case &c : cases) {
        QVariantMap map;
        // An invalid QVariant stands for a missing key, so nothing is inserted for it.
        if (c.stored.isValid()) map.insert("updatedAt", c.stored);
        EXPECT_EQ(InventoryItem::fromMap(map).updatedAt, c.expected) << c.what;
        QVariantMap requestMap;
        if (c.stored.isValid()) requestMap.insert("createdAt", c.stored);
        EXPECT_EQ(InventoryRequest::fromMap(requestMap).createdAt, c.expected) << c.what;
    }
}

TEST_F(InventoryTest, MapFormsRoundTripAndDefault) {
    EXPECT_EQ(InventoryItem::fromMap(milk().toMap()), milk());
    EXPECT_EQ(StockMovement::fromMap(restock().toMap()), restock());
    const InventoryRequest request{"rq-1", "inv-1", "Milk", "ltr", 4, "Kitchen", "pending", now, ""};
    EXPECT_EQ(InventoryRequest::fromMap(request.toMap()), request);
    EXPECT_EQ(milk().toMap().size(), 9);
    EXPECT_EQ(restock().toMap().size(), 11);
    EXPECT_EQ(request.toMap().size(), 9);
    // Times go out as local text with three millisecond digits and no zone suffix.
    EXPECT_EQ(milk().toMap().value("updatedAt").toString(), "2025-06-30T21:05:00.000");

    const InventoryItem item = InventoryItem::fromMap({{"id", "inv-2"}});
    EXPECT_EQ(item.unit, "pcs");
    EXPECT_EQ(item.category, "Other");
    EXPECT_EQ(item.lowThreshold, 0);
    // With no type given a movement counts as outgoing, so an incomplete map lowers stock rather
    // than raising it.
    const StockMovement move = StockMovement::fromMap({});
    EXPECT_EQ(move.type, "out");
    EXPECT_EQ(move.source, "manual");
    EXPECT_EQ(move.unit, "pcs");
    const InventoryRequest bare = InventoryRequest::fromMap({});
    EXPECT_EQ(bare.status, "pending");
    EXPECT_EQ(bare.unit, "pcs");

    // Numeric text is not converted, unlike date text: "2" throws, while the whole number 3 below
    // is read as 3.0.
    EXPECT_THROW(StockMovement::fromMap({{"qty", "2"}}), MapReadError);
    EXPECT_THROW(InventoryRequest::fromMap({{"qty", "2"}}), MapReadError);
    EXPECT_THROW(InventoryItem::fromMap({{"quantity", true}}), MapReadError);
    EXPECT_EQ(StockMovement::fromMap({{"qty", 3}}).qty, 3.0);
}

// The comparison is case-sensitive, so "OUT" is not treated as outgoing.
TEST_F(InventoryTest, DirectionIsExactlyOut) {
    for (auto [type, out] : {std::pair{"out", true}, std::pair{"in", false}, std::pair{"OUT", false}}) {
        StockMovement m = restock();
        m.type = type;
        EXPECT_EQ(m.isOut(), out) << type;
    }
}

TEST_F(InventoryTest, BoxFormsAndRequiredIndices) {
    EXPECT_EQ(box_bytes::roundTrip<InventoryItemAdapter>(milk()), milk());
    EXPECT_EQ(box_bytes::roundTrip<StockMovementAdapter>(restock()), restock());
    EXPECT_EQ(InventoryItemAdapter::write(milk()).fields.size(), 9u);
    EXPECT_EQ(StockMovementAdapter::write(restock()).fields.size(), 11u);

    box::RecordBody item = InventoryItemAdapter::write(milk());
    // Indices 6 and 7 hold the low threshold and the note, the only two an item can lack.
    std::erase_if(item.fields, [](auto &f) { return f.first == 6 || f.first == 7; });
    EXPECT_EQ(InventoryItemAdapter::read(item).lowThreshold, 0);
    EXPECT_EQ(InventoryItemAdapter::read(item).note, "");
    for (uint8_t required : {0, 1, 2, 3, 4, 5, 8}) {
        // A new body is written on each pass, so exactly one field is missing when the read
        // throws.
        box::RecordBody missing = InventoryItemAdapter::write(milk());
        std::erase_if(missing.fields, [&](auto &f) { return f.first == required; });
        EXPECT_THROW(InventoryItemAdapter::read(missing), box::ReadError) << int(required);
    }

    box::RecordBody move = StockMovementAdapter::write(restock());
    // Source (8) and note (10) are the movement's optional fields.
    std::erase_if(move.fields, [](auto &f) { return f.first == 8 || f.first == 10; });
    EXPECT_EQ(StockMovementAdapter::read(move).source, "manual");
    EXPECT_EQ(StockMovementAdapter::read(move).note, "");
    for (uint8_t required : {0, 1, 2, 3, 4, 5, 6, 7, 9}) {
        box::RecordBody missing = StockMovementAdapter::write(restock());
        std::erase_if(missing.fields, [&](auto &f) { return f.first == required; });
        EXPECT_THROW(StockMovementAdapter::read(missing), box::ReadError) << int(required);
    }

    box::RecordBody whole = InventoryItemAdapter::write(milk());
    // Position 4 is also index 4, quantity, because fields are written in index order. An integer
    // is accepted there and widened to 7.0.
    whole.fields[4].second = int64_t(7);
    EXPECT_EQ(InventoryItemAdapter::read(whole).quantity, 7.0);
    whole.fields[4].second = "7";
    EXPECT_THROW(InventoryItemAdapter::read(whole), box::ReadError);
}

TEST_F(InventoryTest, CopyReplacesQuantityAndOptionallyCostAndTime) {
    const InventoryItem i = milk();
    // The argument is the new quantity, not a change to it: -2.5 becomes -4, not -6.5. The time
    // stays as it was unless one is passed.
    const InventoryItem used = i.copyWith(-4);
    EXPECT_EQ(used.quantity, -4);
    EXPECT_EQ(used.costRate, i.costRate);
    EXPECT_EQ(used.updatedAt, i.updatedAt);
    const InventoryItem restocked = i.copyWith(10, 50.0, now);
    EXPECT_EQ(restocked.costRate, 50);
    EXPECT_EQ(restocked.updatedAt, now);
    EXPECT_EQ(restocked.name, "Milk");
}

TEST_F(InventoryTest, BoxFieldsKeepTheirOrderAndKinds) {
    using enum box::Value::Kind;
    // Quantity, cost and threshold are written as reals even when whole, as the threshold 10 is.
    EXPECT_EQ(record_body::layout(InventoryItemAdapter::write(milk())),
              record_body::inOrder({Text, Text, Text, Text, Real, Real, Real, Text, DateTime}));
    EXPECT_EQ(record_body::layout(StockMovementAdapter::write(restock())),
              record_body::inOrder({Text, Text, Text, Text, Text, Real, Real, Text, Text, DateTime, Text}));
}

}  // namespace
