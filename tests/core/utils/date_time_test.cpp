/*
 * Checks how DateTime turns calendar fields into a count of microseconds and back, in UTC and in
 * the process's local zone. Tables of values go through toIso8601String and tryParse separately,
 * then through both in turn; the later tests take up negative instants, day arithmetic and clock
 * changes. Local results depend on the process's TZ: one test expects Asia/Kolkata, while the last
 * switches to Europe/London, compares with the C library's mktime and puts the earlier zone back
 * when it ends.
 */
#include "core/utils/date_time.h"

#include <QScopeGuard>

#include <ctime>

#include <gtest/gtest.h>

namespace {

// The fraction has three digits while the microsecond part is zero and six otherwise, so 120 ms
// with 45 µs gives .120045. A UTC value ends in Z and a local one has no suffix, which is how the
// text tells the two apart.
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

// Text without a zone is read as local time, and an offset is taken off to reach UTC:
// 14:07:09+05:30 becomes 08:37:09. Digits past the sixth are dropped, so .123456789 keeps 123 ms
// and 456 µs.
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
        // An assertion that ends the test, because the next line dereferences the optional.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(DateTimeTest, RefusesMalformedText) {
    // Refused here are a bare year, fields without their leading zero, month 13, characters left
    // over after a date, a point with no digits after it and an offset of one digit.
    for (const char *bad : {"", "2024", "2024-3-5", "2024-13-01", "2024-03-05X", "2024-03-05T1:00",
                            "2024-03-05T14:07:09.", "hello", "2024-03-05T14:07:09+5"}) {
        EXPECT_FALSE(DateTime::tryParse(QString::fromLatin1(bad)).has_value()) << bad;
    }
}

TEST(DateTimeTest, RoundTripsThroughText) {
    // The last value is local and one microsecond before the epoch, so it needs all six digits to
    // come back unchanged.
    const DateTime values[] = {DateTime::local(2023, 7, 1, 0, 0, 0, 1, 2), DateTime::utc(2001, 2, 3, 4, 5, 6),
                               DateTime::fromMicrosecondsSinceEpoch(-1, false)};
    for (const auto &v : values) EXPECT_EQ(*DateTime::tryParse(v.toIso8601String()), v);
}

TEST(DateTimeTest, MillisecondsFloorAndFieldsOfNegativeInstants) {
    // -1500 µs is -1.5 ms. Flooring gives -2 ms, where cutting towards zero would give -1, and the
    // 500 µs left over count forward from there; the millisecond field is then 1000 - 2 = 998.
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
    // 330 minutes off 23:59:59.500 leaves 18:29:59.500 on the same day.
    EXPECT_EQ(d.toUtc().toIso8601String(), QStringLiteral("2024-02-28T18:29:59.500Z"));
    EXPECT_EQ(d.weekday(), 3);  // a Wednesday
}

// Local fields give the instant mktime gives, in a zone that changes its clocks too: on the
// days either side of each change, in the skipped and the repeated hour, and fields out of range.
TEST(DateTimeTest, LocalFieldsGiveMktimesInstantAcrossClockChanges) {
    const QByteArray zone = qgetenv("TZ");
    // Runs however the test ends, including when an ASSERT below returns early, so later tests
    // find their zone again. tzset makes the C library read the changed TZ.
    const auto restore = qScopeGuard([&] {
        setenv("TZ", zone.constData(), 1);
        tzset();
    });
    setenv("TZ", "Europe/London", 1);
    tzset();
    struct Case {
        int year, month, day, hour, minute;
    };
    // In London 01:30 on 31 March 2024 is skipped and 01:30 on 27 October comes twice. Fields out
    // of range carry over: 30 February 25:61 is 2 March 02:01, and month 0, day 15, hour -3 is 14
    // December 2023 at 21:00.
    const Case cases[] = {
        {2024, 3, 30, 12, 0}, {2024, 3, 31, 0, 30}, {2024, 3, 31, 1, 30}, {2024, 3, 31, 2, 0},
        {2024, 3, 31, 3, 0},  {2024, 4, 1, 0, 0},   {2024, 10, 26, 23, 0}, {2024, 10, 27, 0, 59},
        {2024, 10, 27, 1, 30}, {2024, 10, 27, 2, 0}, {2024, 10, 28, 1, 30}, {2024, 7, 15, 9, 5},
        {2024, 13, 1, 0, 0},  {2024, 2, 30, 25, 61}, {2023, 12, 31, 23, 59}, {2024, 1, 0, 0, 0},
        {2024, 0, 15, -3, 0}, {1960, 6, 1, 0, 0},  {2400, 2, 29, 12, 0},
    };
    for (const Case &c : cases) {
        std::tm tm{};
        tm.tm_year = c.year - 1900;
        tm.tm_mon = c.month - 1;
        tm.tm_mday = c.day;
        tm.tm_hour = c.hour;
        tm.tm_min = c.minute;
        // -1 leaves it to mktime to decide whether summer time holds; 0 would put the July case an
        // hour late.
        tm.tm_isdst = -1;
        const int64_t expected = int64_t(mktime(&tm)) * 1'000'000;
        EXPECT_EQ(DateTime::local(c.year, c.month, c.day, c.hour, c.minute).microsecondsSinceEpoch(), expected)
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
    }
    // Each hour of a year, days' starts and a day on from each.
    for (int64_t t = DateTime::utc(2024, 1, 1).microsecondsSinceEpoch() / 1'000'000;
         t < DateTime::utc(2025, 1, 1).microsecondsSinceEpoch() / 1'000'000; t += 3600) {
        // Both bounds are UTC, so the steps are 3600 elapsed seconds each and pass through the
        // skipped and the repeated hour alike.
        const DateTime at = DateTime::fromMicrosecondsSinceEpoch(t * 1'000'000);
        std::tm tm{};
        const time_t secs = time_t(t);
        localtime_r(&secs, &tm);
        tm.tm_hour = 0;
        tm.tm_min = 0;
        tm.tm_sec = 0;
        tm.tm_isdst = -1;
        ASSERT_EQ(at.startOfDay().microsecondsSinceEpoch(), int64_t(mktime(&tm)) * 1'000'000) << t;
        // The fields are filled afresh because the start-of-day check zeroed the time. Here the
        // hour stays, so a day on means the same clock time tomorrow, which can be 23 or 25 hours
        // away.
        localtime_r(&secs, &tm);
        tm.tm_mday += 1;
        tm.tm_isdst = -1;
        ASSERT_EQ(at.addDays(1).microsecondsSinceEpoch(), int64_t(mktime(&tm)) * 1'000'000) << t;
    }
}

}  // namespace
