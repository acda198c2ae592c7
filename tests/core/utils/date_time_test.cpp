#include "core/utils/date_time.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTimeTest, WritesIsoTextWithMillisecondsAndOptionalMicroseconds) {
    struct Case {
        DateTime value;
        const char *text;
    } cases[] = {
        {DateTime::local(2024, 3, 5, 14, 7, 9), "2024-03-05T14:07:09.000"},
        {DateTime::local(2024, 3, 5, 14, 7, 9, 120), "2024-03-05T14:07:09.120"},
        {DateTime::local(2024, 3, 5, 14, 7, 9, 120, 45), "2024-03-05T14:07:09.120045"},
        {DateTime::utc(2024, 12, 31, 23, 59, 59, 999), "2024-12-31T23:59:59.999Z"},
        {DateTime::utc(1969, 12, 31, 23, 59, 59, 500), "1969-12-31T23:59:59.500Z"},
        {DateTime::local(2024, 1, 1).addMicroseconds(1), "2024-01-01T00:00:00.000001"},
    };
    for (const auto &c : cases) EXPECT_EQ(c.value.toIso8601String(), QString::fromLatin1(c.text));
}

TEST(DateTimeTest, ParsesTheAcceptedForms) {
    struct Case {
        const char *text;
        DateTime expected;
    } cases[] = {
        {"2024-03-05", DateTime::local(2024, 3, 5)},
        {"2024-03-05T14:07:09", DateTime::local(2024, 3, 5, 14, 7, 9)},
        {"2024-03-05 14:07:09.5", DateTime::local(2024, 3, 5, 14, 7, 9, 500)},
        {"2024-03-05T14:07:09.123456789", DateTime::local(2024, 3, 5, 14, 7, 9, 123, 456)},
        {"2024-03-05T14:07", DateTime::local(2024, 3, 5, 14, 7)},
        {"2024-03-05T14:07:09.120Z", DateTime::utc(2024, 3, 5, 14, 7, 9, 120)},
        {"2024-03-05T14:07:09+05:30", DateTime::utc(2024, 3, 5, 8, 37, 9)},
        {"2024-03-05T14:07:09-01:00", DateTime::utc(2024, 3, 5, 15, 7, 9)},
    };
    for (const auto &c : cases) {
        auto parsed = DateTime::tryParse(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(DateTimeTest, RefusesMalformedText) {
    for (const char *bad : {"", "2024", "2024-3-5", "2024-13-01", "2024-03-05X", "2024-03-05T1:00",
                            "2024-03-05T14:07:09.", "hello", "2024-03-05T14:07:09+5"}) {
        EXPECT_FALSE(DateTime::tryParse(QString::fromLatin1(bad)).has_value()) << bad;
    }
}

TEST(DateTimeTest, RoundTripsThroughText) {
    const DateTime values[] = {DateTime::local(2023, 7, 1, 0, 0, 0, 1, 2), DateTime::utc(2001, 2, 3, 4, 5, 6),
                               DateTime::fromMicrosecondsSinceEpoch(-1, false)};
    for (const auto &v : values) EXPECT_EQ(*DateTime::tryParse(v.toIso8601String()), v);
}

TEST(DateTimeTest, MillisecondsFloorAndFieldsOfNegativeInstants) {
    const DateTime d = DateTime::fromMicrosecondsSinceEpoch(-1500, true);
    EXPECT_EQ(d.millisecondsSinceEpoch(), -2);
    EXPECT_EQ(d.millisecond(), 998);
    EXPECT_EQ(d.microsecond(), 500);
    EXPECT_EQ(d.toIso8601String(), QStringLiteral("1969-12-31T23:59:59.998500Z"));
}

TEST(DateTimeTest, LocalZoneOffsetsAndDayArithmetic) {
    const DateTime d = DateTime::local(2024, 2, 28, 23, 59, 59, 500);
    EXPECT_EQ(d.timeZoneOffsetMinutes(), 330);  // tests run in Asia/Kolkata
    EXPECT_EQ(d.addDays(1).toIso8601String(), QStringLiteral("2024-02-29T23:59:59.500"));
    EXPECT_EQ(d.startOfDay().toIso8601String(), QStringLiteral("2024-02-28T00:00:00.000"));
    EXPECT_EQ(d.toUtc().toIso8601String(), QStringLiteral("2024-02-28T18:29:59.500Z"));
    EXPECT_EQ(d.weekday(), 3);  // a Wednesday
}

}  // namespace
