#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>

// A point in time with microsecond precision that remembers whether it is
// meant as local time or UTC. Its ISO-8601 text is the one form every record
// stores and every query compares, so there is exactly one writer and reader.
class DateTime {
public:
    DateTime() = default;

    static DateTime fromMicrosecondsSinceEpoch(int64_t micros, bool isUtc = false);
    static DateTime fromMillisecondsSinceEpoch(int64_t millis, bool isUtc = false);
    // A local date-time from calendar fields (normalised like mktime: month 13 is next January).
    static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                          int second = 0, int millisecond = 0, int microsecond = 0);
    static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                        int second = 0, int millisecond = 0, int microsecond = 0);
    // The current time from the injectable clock, as local time.
    static DateTime now();

    // Reads "2024-03-05", "2024-03-05T14:07:09", a space instead of "T", fractions of any
    // length, and "Z" or "+hh:mm"/"-hh:mm" (both give a UTC date-time). Nothing else.
    static std::optional<DateTime> tryParse(const QString &text);

    int64_t microsecondsSinceEpoch() const { return micros_; }
    // Whole milliseconds: the floor of the microseconds divided by 1,000.
    int64_t millisecondsSinceEpoch() const;
    bool isUtc() const { return utc_; }

    DateTime toUtc() const { return fromMicrosecondsSinceEpoch(micros_, true); }
    DateTime toLocal() const { return fromMicrosecondsSinceEpoch(micros_, false); }

    // Calendar fields in this date-time's own zone (local or UTC).
    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    int microsecond() const;
    int weekday() const;  // 1 = Monday ... 7 = Sunday
    // Offset of local time from UTC at this instant, in minutes (0 for UTC values).
    int timeZoneOffsetMinutes() const;

    DateTime addMicroseconds(int64_t us) const { return fromMicrosecondsSinceEpoch(micros_ + us, utc_); }
    DateTime addMilliseconds(int64_t ms) const { return addMicroseconds(ms * 1000); }
    DateTime addSeconds(int64_t s) const { return addMicroseconds(s * 1000000); }
    // Calendar days in this date-time's zone, keeping the wall-clock time.
    DateTime addDays(int days) const;
    // Midnight at the start of this date-time's calendar day, in its zone.
    DateTime startOfDay() const;

    // "2024-03-05T14:07:09.120" (local) or "...Z" (UTC); three more digits when microseconds are set.
    QString toIso8601String() const;

    bool operator==(const DateTime &o) const { return micros_ == o.micros_ && utc_ == o.utc_; }
    // Ordering compares instants only.
    bool isBefore(const DateTime &o) const { return micros_ < o.micros_; }
    bool isAfter(const DateTime &o) const { return micros_ > o.micros_; }
    bool isAtSameMomentAs(const DateTime &o) const { return micros_ == o.micros_; }

private:
    struct Fields {
        int year, month, day, hour, minute, second, weekday;
        int offsetMinutes;
    };
    Fields fields() const;
    static DateTime fromFields(bool utc, int year, int month, int day, int hour, int minute, int second,
                               int64_t subMicros);

    int64_t micros_ = 0;
    bool utc_ = false;
};

Q_DECLARE_METATYPE(DateTime)
