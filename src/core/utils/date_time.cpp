/*
 * Converts between an instant, kept as microseconds since the epoch with a UTC flag, and calendar
 * fields or ISO text. Fields go in through fromFields, which uses timegm for UTC and localSeconds
 * for local time, and come out through fields(). localSeconds remembers, per thread, a stretch of
 * time with one zone offset, so nearby dates need only arithmetic. addDays, startOfDay and
 * tryParse build their results through fromFields, which carries out-of-range fields over.
 */
#include "core/utils/date_time.h"

#include "core/utils/clock.h"

#include <ctime>

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;

// Rounds towards minus infinity where / rounds towards zero: -1500 by 1000 gives -2, not -1,
// leaving a remainder of 500. Instants before 1970 need this to get fractions that are not
// negative.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

QString pad(int64_t v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); }

long offsetAt(time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_gmtoff;
}

// Seconds since the epoch of calendar fields read as UTC, out-of-range fields carried over as
// timegm carries them.
int64_t wallSeconds(const std::tm &f) {
    // Counting in months carries an out-of-range month into the year: tm_year 124 with tm_mon 12
    // is 1500 months, so January 2025.
    const int64_t months = int64_t(f.tm_year) * 12 + f.tm_mon;
    const int64_t year = 1900 + floorDiv(months, 12);
    const int64_t month = months - floorDiv(months, 12) * 12 + 1;
    // Days from 1970-01-01 to the first of the month (the civil calendar from 1 March of year 0).
    const int64_t y = month <= 2 ? year - 1 : year;
    // Years start in March here, so a leap day falls at a year's end, and 400 of them have 146097
    // days. For 1970-01-01, y is 1969, era 4, yoe 369 and doy 306; the sum before the subtraction
    // is 719468, which makes that date day 0.
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;
    const int64_t days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468 + (f.tm_mday - 1);
    return days * 86400 + int64_t(f.tm_hour) * 3600 + int64_t(f.tm_min) * 60 + f.tm_sec;
}

// A stretch of time over which the local zone was seen to keep one offset, a day apart at most.
struct SteadyOffset {
    // Starts empty, with to below from, so it answers nothing until localSeconds stores a stretch.
    time_t from = 0, to = -1;
    long offset = 0;
    const char *names[2] = {nullptr, nullptr};
    long standard = 0;
    bool ofZoneInUse() const { return names[0] == tzname[0] && names[1] == tzname[1] && standard == timezone; }
};

// The instant of local calendar fields, as mktime gives it. mktime looks at the zone file again
// on every call (on Linux a stat of /etc/localtime each time: a year of days costs a screen
// hundreds of them); localtime_r reads the zone once, and the days either side of the last
// answer, their offset looked at, answer the next ones by arithmetic. Where the zone changes its
// offset within a day of the time, mktime decides.
time_t localSeconds(std::tm fields) {
    constexpr time_t kDay = 24 * 3600;
    // An offset's change never moves a time by as much: an answer this far inside the stretch
    // is the only one.
    constexpr time_t kMargin = kDay / 2;
    constexpr int kDaysLooked = 4;
    thread_local SteadyOffset steady;
    const int64_t wall = wallSeconds(fields);
    if (steady.ofZoneInUse()) {
        const time_t t = time_t(wall - steady.offset);
        if (t >= steady.from + kMargin && t <= steady.to - kMargin) return t;
    }
    // The instant depends on the offset and the offset on the instant: the first guess takes the
    // offset at the wall time read as UTC, the second the offset at the instant that guess gives.
    long offset = offsetAt(time_t(wall));
    time_t t = time_t(wall) - offset;
    if (const long there = offsetAt(t); there != offset) {
        offset = there;
        t = time_t(wall) - offset;
    }
    std::tm back{};
    localtime_r(&t, &back);
    std::tm asked{};
    const time_t wallTime = time_t(wall);
    gmtime_r(&wallTime, &asked);
    // Confirms that the answer reads as the asked time. Say a zone goes from +1 h to +2 h at 01:00
    // UTC and 02:30 is asked: the first offset is +2 h, giving 00:30 UTC, where the offset is +1
    // h; that gives 01:30 UTC, which reads 03:30. The asked time does not exist, so mktime
    // decides.
    const bool same = back.tm_gmtoff == offset && back.tm_year == asked.tm_year && back.tm_mon == asked.tm_mon &&
                      back.tm_mday == asked.tm_mday && back.tm_hour == asked.tm_hour && back.tm_min == asked.tm_min &&
                      back.tm_sec == asked.tm_sec;
    if (!same) return mktime(&fields);
    // Looks day by day, up to four each way, until the offset differs. With all eight days steady,
    // later times within three and a half days of t are answered from the stretch.
    int before = 0, after = 0;
    while (before < kDaysLooked && offsetAt(t - (before + 1) * kDay) == offset) ++before;
    while (after < kDaysLooked && offsetAt(t + (after + 1) * kDay) == offset) ++after;
    if (before == 0 || after == 0) return mktime(&fields);
    steady = SteadyOffset{t - before * kDay, t + after * kDay, offset, {tzname[0], tzname[1]}, timezone};
    return t;
}

}  // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(int64_t micros, bool isUtc) {
    DateTime d;
    d.micros_ = micros;
    d.utc_ = isUtc;
    return d;
}

DateTime DateTime::fromMillisecondsSinceEpoch(int64_t millis, bool isUtc) {
    return fromMicrosecondsSinceEpoch(millis * 1000, isUtc);
}

DateTime DateTime::fromFields(bool utc, int year, int month, int day, int hour, int minute, int second,
                              int64_t subMicros) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Leaves it to mktime to find whether daylight saving applies.
    tm.tm_isdst = -1;
    const int64_t seconds = utc ? static_cast<int64_t>(timegm(&tm)) : static_cast<int64_t>(localSeconds(tm));
    return fromMicrosecondsSinceEpoch(seconds * kMicrosPerSecond + subMicros, utc);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         int microsecond) {
    return fromFields(false, year, month, day, hour, minute, second,
                      int64_t(millisecond) * 1000 + microsecond);
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       int microsecond) {
    return fromFields(true, year, month, day, hour, minute, second, int64_t(millisecond) * 1000 + microsecond);
}

DateTime DateTime::now() { return fromMicrosecondsSinceEpoch(Clock::instance().nowMicros(), false); }

int64_t DateTime::millisecondsSinceEpoch() const { return floorDiv(micros_, 1000); }

DateTime::Fields DateTime::fields() const {
    const time_t secs = static_cast<time_t>(floorDiv(micros_, kMicrosPerSecond));
    std::tm tm{};
    if (utc_)
        gmtime_r(&secs, &tm);
    else
        localtime_r(&secs, &tm);
    // tm_wday counts Sunday as 0; here Monday is 1 and Sunday 7.
    return Fields{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  tm.tm_wday == 0 ? 7 : tm.tm_wday, utc_ ? 0 : static_cast<int>(tm.tm_gmtoff / 60)};
}

int DateTime::year() const { return fields().year; }
int DateTime::month() const { return fields().month; }
int DateTime::day() const { return fields().day; }
int DateTime::hour() const { return fields().hour; }
int DateTime::minute() const { return fields().minute; }
int DateTime::second() const { return fields().second; }
int DateTime::weekday() const { return fields().weekday; }
int DateTime::timeZoneOffsetMinutes() const { return fields().offsetMinutes; }
int DateTime::millisecond() const {
    // The part within the second is not negative even before 1970: at -1 microsecond it is 999999,
    // which gives 999.
    return static_cast<int>(floorDiv(micros_ - floorDiv(micros_, kMicrosPerSecond) * kMicrosPerSecond, 1000));
}
int DateTime::microsecond() const { return static_cast<int>(micros_ - floorDiv(micros_, 1000) * 1000); }

DateTime DateTime::addDays(int days) const {
    const Fields f = fields();
    const int64_t sub = micros_ - floorDiv(micros_, kMicrosPerSecond) * kMicrosPerSecond;
    // Moves the calendar day and keeps the time of day, so across a change of offset the instant
    // may move by 23 or 25 hours. 31 January plus 1 is day 32, which fromFields carries to 1
    // February.
    return fromFields(utc_, f.year, f.month, f.day + days, f.hour, f.minute, f.second, sub);
}

DateTime DateTime::startOfDay() const {
    const Fields f = fields();
    // Midnight in the value's own zone; rounding micros_ down to whole days would give UTC
    // midnight.
    return fromFields(utc_, f.year, f.month, f.day, 0, 0, 0, 0);
}

QString DateTime::toIso8601String() const {
    const Fields f = fields();
    QString s;
    s.reserve(30);
    if (f.year < 0 || f.year > 9999) {
        // Outside 0 to 9999 the year takes a sign and at least six digits; tryParse expects
        // exactly six after a sign.
        s += (f.year < 0 ? QLatin1Char('-') : QLatin1Char('+'));
        s += pad(f.year < 0 ? -int64_t(f.year) : f.year, 6);
    } else {
        s += pad(f.year, 4);
    }
    s += QLatin1Char('-') + pad(f.month, 2) + QLatin1Char('-') + pad(f.day, 2) + QLatin1Char('T') + pad(f.hour, 2) +
         QLatin1Char(':') + pad(f.minute, 2) + QLatin1Char(':') + pad(f.second, 2) + QLatin1Char('.') +
         pad(millisecond(), 3);
    if (microsecond() != 0) s += pad(microsecond(), 3);
    // A local value carries no zone mark, so tryParse reads it back as local time.
    if (utc_) s += QLatin1Char('Z');
    return s;
}

// Reads left to right with one position i, which digits and expect move only on a match. A date
// alone is local midnight; a time needs hours and minutes, and seconds with a fraction may follow.
// Text left over at the end makes the result none.
std::optional<DateTime> DateTime::tryParse(const QString &textIn) {
    const QString text = textIn.trimmed();
    int i = 0;
    const int n = text.size();
    auto digits = [&](int count, int &out) -> bool {
        if (i + count > n) return false;
        int v = 0;
        for (int k = 0; k < count; ++k) {
            const QChar c = text[i + k];
            // isDigit also accepts digits of other scripts, which the comparison with '9' shuts
            // out.
            if (!c.isDigit() || c.unicode() > '9') return false;
            v = v * 10 + (c.unicode() - '0');
        }
        out = v;
        i += count;
        return true;
    };
    auto expect = [&](QChar c) -> bool {
        if (i < n && text[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int sign = 1;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        sign = text[i] == QLatin1Char('-') ? -1 : 1;
        ++i;
        if (!digits(6, year)) return std::nullopt;
    } else if (!digits(4, year)) {
        return std::nullopt;
    }
    year *= sign;
    if (!expect(QLatin1Char('-')) || !digits(2, month) || !expect(QLatin1Char('-')) || !digits(2, day))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    int64_t subMicros = 0;
    bool utc = false;
    int offsetMinutes = 0;
    if (i < n) {
        if (!expect(QLatin1Char('T')) && !expect(QLatin1Char(' ')) && !expect(QLatin1Char('t')))
            return std::nullopt;
        if (!digits(2, hour) || !expect(QLatin1Char(':')) || !digits(2, minute)) return std::nullopt;
        if (expect(QLatin1Char(':'))) {
            if (!digits(2, second)) return std::nullopt;
            if (expect(QLatin1Char('.')) || expect(QLatin1Char(','))) {
                int64_t frac = 0;
                int len = 0;
                while (i < n && text[i].isDigit() && text[i].unicode() <= '9') {
                    // Digits past the sixth are read but dropped, so .1234567 gives 123456; a
                    // short fraction is scaled up below, .5 to 500000.
                    if (len < 6) frac = frac * 10 + (text[i].unicode() - '0');
                    ++len;
                    ++i;
                }
                if (len == 0) return std::nullopt;
                for (int k = len; k < 6; ++k) frac *= 10;
                subMicros = frac;
            }
        }
        // Hour 24 passes: fromFields carries 2024-01-31T24:00 to 1 February 00:00.
        if (hour > 24 || minute > 59 || second > 59) return std::nullopt;
        if (i < n) {
            if (expect(QLatin1Char('Z')) || expect(QLatin1Char('z'))) {
                utc = true;
            } else if (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')) {
                const int s = text[i] == QLatin1Char('-') ? -1 : 1;
                ++i;
                int oh = 0, om = 0;
                if (!digits(2, oh)) return std::nullopt;
                // The colon and the minutes are optional: +02, +0200 and +02:00 mean the same.
                expect(QLatin1Char(':'));
                if (i < n && !digits(2, om)) return std::nullopt;
                utc = true;
                offsetMinutes = s * (oh * 60 + om);
            }
        }
        if (i != n) return std::nullopt;
    }
    DateTime d = fromFields(utc, year, month, day, hour, minute, second, subMicros);
    // The fields were read as UTC, so the offset is taken off: 10:00+02:00 has an offset of 120
    // minutes and becomes 08:00 UTC.
    if (utc && offsetMinutes != 0) d = d.addMicroseconds(-int64_t(offsetMinutes) * 60 * kMicrosPerSecond);
    return d;
}
