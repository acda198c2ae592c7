/*
 * Pins attendance records and salary payments: the day-based attendance id, the map forms and the
 * box forms. Readers are tried with full, sparse and altered input, to show which values have
 * defaults and which must be present. The last test fixes the stored layout itself, which round
 * trips alone cannot protect. The frozen clock supplies the time expected when a date is missing.
 */
#include "models/payroll.h"

#include "box_bytes.h"
#include "core/utils/clock.h"
#include "models/map_read.h"
#include "record_body_util.h"

#include <gtest/gtest.h>

namespace {

class PayrollTest : public ::testing::Test {
protected:
    // Declared ahead of clock, which takes its starting time from here.
    const DateTime now = DateTime::local(2025, 3, 6, 11);
    ScopedManualClock clock{now.microsecondsSinceEpoch()};
};

TEST_F(PayrollTest, AttendanceIdIsTheStaffIdAndTheLocalDay) {
    // The time of day is dropped, so marking the same person twice in one day yields the same id,
    // and the next midnight starts a new one.
    EXPECT_EQ(AttendanceRecord::idFor("staff-1", DateTime::local(2025, 3, 5)), "staff-1_20250305");
    EXPECT_EQ(AttendanceRecord::idFor("staff-1", DateTime::local(2025, 3, 5, 23, 59, 59)), "staff-1_20250305");
    EXPECT_EQ(AttendanceRecord::idFor("staff-1", DateTime::local(2025, 3, 6)), "staff-1_20250306");
    // The year is padded to four digits, which keeps the date part at eight: year 999 gives
    // 09990102.
    EXPECT_EQ(AttendanceRecord::idFor("s", DateTime::local(999, 1, 2, 12)), "s_09990102");
    // A UTC time is taken on the local calendar: 20:00 UTC is already the next day in India.
    EXPECT_EQ(AttendanceRecord::idFor("s", DateTime::utc(2025, 3, 5, 20)), "s_20250306");
}

TEST_F(PayrollTest, MapFormsRoundTripAndDefault) {
    const AttendanceRecord a{"staff-1_20250305", "staff-1", DateTime::local(2025, 3, 5), "half",
                             DateTime::local(2025, 3, 5, 18, 2)};
    EXPECT_EQ(AttendanceRecord::fromMap(a.toMap()), a);
    EXPECT_EQ(a.toMap().size(), 5);
    const SalaryPayment p{"pay-1", "staff-1", "Asha", 5000.5, DateTime::local(2025, 3, 1, 10), "March", "advance"};
    EXPECT_EQ(SalaryPayment::fromMap(p.toMap()), p);
    EXPECT_EQ(p.toMap().size(), 7);
    EXPECT_TRUE(p.isAdvance());

    const AttendanceRecord bare = AttendanceRecord::fromMap({});
    EXPECT_EQ(bare.status, "absent");
    EXPECT_EQ(bare.date, now);
    // An integer is taken as epoch milliseconds, which the party reader would reject for its
    // createdAt.
    const SalaryPayment salary = SalaryPayment::fromMap({{"dateTime", qlonglong(1741244400000)}});
    EXPECT_EQ(salary.type, "salary");
    EXPECT_FALSE(salary.isAdvance());
    EXPECT_EQ(salary.dateTime, DateTime::fromMillisecondsSinceEpoch(1741244400000));
    // The type is compared with exact case, so "Advance" is not an advance.
    EXPECT_FALSE(SalaryPayment::fromMap({{"type", "Advance"}}).isAdvance());
    EXPECT_THROW(SalaryPayment::fromMap({{"amount", "5000"}}), MapReadError);
}

TEST_F(PayrollTest, BoxFormsAndRequiredIndices) {
    const AttendanceRecord a{"staff-1_20250305", "staff-1", DateTime::local(2025, 3, 5), "present", now};
    const SalaryPayment p{"pay-1", "staff-1", "Asha", 5000, now, "", "salary"};
    EXPECT_EQ(box_bytes::roundTrip<AttendanceRecordAdapter>(a), a);
    EXPECT_EQ(box_bytes::roundTrip<SalaryPaymentAdapter>(p), p);
    EXPECT_EQ(AttendanceRecordAdapter::write(a).fields.size(), 5u);
    EXPECT_EQ(SalaryPaymentAdapter::write(p).fields.size(), 7u);

    // Fields 0 to 4 are required in both records. Each pass starts from a freshly written body and
    // removes one index, so a throw can only come from that field.
    for (uint8_t required : {0, 1, 2, 3, 4}) {
        box::RecordBody attendance = AttendanceRecordAdapter::write(a);
        std::erase_if(attendance.fields, [&](auto &f) { return f.first == required; });
        EXPECT_THROW(AttendanceRecordAdapter::read(attendance), box::ReadError) << int(required);
        box::RecordBody payment = SalaryPaymentAdapter::write(p);
        std::erase_if(payment.fields, [&](auto &f) { return f.first == required; });
        EXPECT_THROW(SalaryPaymentAdapter::read(payment), box::ReadError) << int(required);
    }
    // A record without note (5) and type (6) must stay readable. The values written, "x" and
    // "advance", differ from the defaults, so the result shows that the reader supplied "" and
    // "salary".
    box::RecordBody old = SalaryPaymentAdapter::write(SalaryPayment{"pay-2", "s", "n", 10, now, "x", "advance"});
    std::erase_if(old.fields, [](auto &f) { return f.first == 5 || f.first == 6; });
    const SalaryPayment read = SalaryPaymentAdapter::read(old);
    EXPECT_EQ(read.type, "salary");
    EXPECT_EQ(read.note, "");
    box::RecordBody whole = SalaryPaymentAdapter::write(p);
    // Position 3 is also index 3, because the writer emits its fields in index order. The integer
    // replaces a real and must be widened on reading.
    whole.fields[3].second = int64_t(700);
    EXPECT_EQ(SalaryPaymentAdapter::read(whole).amount, 700.0);
}

// Spells out each index with its kind, so a change made in writer and reader alike still fails
// here. Changing a pinned index or kind means that existing records need care.
TEST_F(PayrollTest, StoredFormsKeepTheirLayout) {
    using Kind = box::Value::Kind;
    const AttendanceRecord a{"staff-1_20250305", "staff-1", DateTime::local(2025, 3, 5), "present", now};
    const SalaryPayment p{"pay-1", "staff-1", "Asha", 5000, now, "March", "salary"};
    EXPECT_EQ(record_body::layout(AttendanceRecordAdapter::write(a)),
              (record_body::Layout{
                  {0, Kind::Text}, {1, Kind::Text}, {2, Kind::DateTime}, {3, Kind::Text}, {4, Kind::DateTime}}));
    EXPECT_EQ(record_body::layout(SalaryPaymentAdapter::write(p)),
              (record_body::Layout{{0, Kind::Text},
                                   {1, Kind::Text},
                                   {2, Kind::Text},
                                   {3, Kind::Real},
                                   {4, Kind::DateTime},
                                   {5, Kind::Text},
                                   {6, Kind::Text}}));

    // The documents keep times as ISO text and the amount as a plain number.
    const struct {
        // Each case keeps its own map, so attendance and payment checks can share one loop.
        QVariantMap map;
        const char *key;
        QVariant want;
    } cases[] = {
        {a.toMap(), "date", a.date.toIso8601String()},
        {a.toMap(), "markedAt", now.toIso8601String()},
        {a.toMap(), "status", "present"},
        {p.toMap(), "dateTime", now.toIso8601String()},
        {p.toMap(), "amount", 5000.0},
        {p.toMap(), "note", "March"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.map.value(c.key), c.want) << c.key;
        // QVariant can find an integer 5000 equal to 5000.0, so the stored type is compared
        // separately.
        EXPECT_EQ(c.map.value(c.key).metaType(), c.want.metaType()) << c.key;
    }
}

}  // namespace
