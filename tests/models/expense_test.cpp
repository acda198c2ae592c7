/*
 * Checks an expense in its two stored forms, the map and the numbered fields of a box record. Both
 * are written from one sample and read back, then given partial or wrong input to show which
 * fields have defaults and which must be present. The forms differ in precision, since the map
 * keeps microseconds and the box keeps milliseconds. A fixed clock supplies the time for maps that
 * lack a usable one.
 */
#include "models/expense.h"

#include "box_bytes.h"
#include "core/utils/clock.h"
#include "models/map_read.h"
#include "record_body_util.h"

#include <gtest/gtest.h>

namespace {

// The clock is set from now, which must therefore be declared first.
class ExpenseTest : public ::testing::Test {
protected:
    const DateTime now = DateTime::local(2025, 6, 1, 12);
    ScopedManualClock clock{now.microsecondsSinceEpoch()};
};

// The time carries 123 ms and 456 microseconds, so the loss of the last three digits in the box
// form can be seen.
Expense gas() {
    Expense e{"x-1",
              "Gas cylinder",
              1150.5,
              "Utilities",
              "Cash",
              "2 cylinders",
              DateTime::local(2025, 5, 31, 18, 20, 5, 123, 456),
              "sess-1"};
    return e;
}

TEST_F(ExpenseTest, MapRoundTripKeepsMicroseconds) {
    const Expense e = gas();
    const QVariantMap map = e.toMap();
    EXPECT_EQ(map.size(), 8);
    EXPECT_EQ(map.value("dateTime").toString(), "2025-05-31T18:20:05.123456");
    EXPECT_EQ(Expense::fromMap(map), e);
}

TEST_F(ExpenseTest, MapReaderDefaultsAndKinds) {
    const Expense e = Expense::fromMap({{"id", "x-2"}, {"title", "Ice"}});
    EXPECT_EQ(e.amount, 0);
    EXPECT_EQ(e.category, "Other");
    EXPECT_EQ(e.paymentMethod, "Cash");
    EXPECT_EQ(e.note, "");
    EXPECT_EQ(e.dateTime, now);
    EXPECT_EQ(e.tillSessionId, "");
    EXPECT_EQ(Expense::fromMap({{"amount", 120}}).amount, 120.0);
    // Text that is not ISO falls back to the clock, but a number throws, even though the shift
    // reader takes numbers as times.
    EXPECT_EQ(Expense::fromMap({{"dateTime", "31/05/2025"}}).dateTime, now);
    EXPECT_THROW(Expense::fromMap({{"amount", "120"}}), MapReadError);
    EXPECT_THROW(Expense::fromMap({{"dateTime", qlonglong(1000)}}), MapReadError);
}

TEST_F(ExpenseTest, BoxFormAndOldRecords) {
    const Expense e = gas();
    const box::RecordBody body = ExpenseAdapter::write(e);
    ASSERT_EQ(body.fields.size(), 8u);
    EXPECT_EQ(body.fields[2].second.kind(), box::Value::Kind::Real);
    // The box keeps date-times to the millisecond.
    Expense expected = e;
    expected.dateTime = DateTime::local(2025, 5, 31, 18, 20, 5, 123);
    EXPECT_EQ(box_bytes::roundTrip<ExpenseAdapter>(e), expected);

    // Field 7 is the last one written, so removing the end of the list leaves a record without the
    // till link, which reads as empty text.
    box::RecordBody old = body;
    old.fields.pop_back();  // written before the till link existed
    EXPECT_EQ(ExpenseAdapter::read(old).tillSessionId, "");
    // Whole numbers are accepted for the amount, 40 becoming 40.0. Category and payment method get
    // the same defaults as in the map form.
    const Expense bare = ExpenseAdapter::read(box::RecordBody{7, {{0, "x"}, {1, "t"}, {2, int64_t(40)}, {6, now}}});
    EXPECT_EQ(bare.category, "Other");
    EXPECT_EQ(bare.paymentMethod, "Cash");
    EXPECT_EQ(bare.amount, 40.0);
    // Id, title, amount and time have no default in the box form, so losing any one of them
    // throws. The map reader, by contrast, fills in a missing amount or time.
    for (uint8_t required : {0, 1, 2, 6}) {
        box::RecordBody missing = body;
        std::erase_if(missing.fields, [&](auto &f) { return f.first == required; });
        EXPECT_THROW(ExpenseAdapter::read(missing), box::ReadError) << int(required);
    }
    // A default covers an absent field, not one of the wrong kind: a number stored as the category
    // throws.
    EXPECT_THROW(ExpenseAdapter::read(box::RecordBody{7, {{0, "x"}, {1, "t"}, {2, 1.0}, {3, int64_t(1)}, {6, now}}}),
                 box::ReadError);
}

TEST_F(ExpenseTest, BoxFieldsKeepTheirOrderAndKinds) {
    using Kind = box::Value::Kind;
    // Box fields are read by number, so renumbering one or changing its kind would break records
    // already stored. A new field needs a new number and a default for older records.
    EXPECT_EQ(record_body::layout(ExpenseAdapter::write(gas())), (record_body::Layout{{0, Kind::Text},
                                                                                      {1, Kind::Text},
                                                                                      {2, Kind::Real},
                                                                                      {3, Kind::Text},
                                                                                      {4, Kind::Text},
                                                                                      {5, Kind::Text},
                                                                                      {6, Kind::DateTime},
                                                                                      {7, Kind::Text}}));
}

}  // namespace
