#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace features::settings {

// A time of day as stored ("HH:mm"); stored values out of range are kept as they stand.
struct DayTime {
    int hour = 0;
    int minute = 0;
    bool operator==(const DayTime &) const = default;
};

// One day of the week on the business hours page.
struct BusinessDay {
    bool closed = false;
    DayTime open{9, 0};
    DayTime close{22, 0};
    bool operator==(const BusinessDay &) const = default;
};

using BusinessWeek = std::array<BusinessDay, 7>;  // Monday first

// "9" -> 09:00, "17:30" -> 17:30; an hour that is not a number takes `defaultHour`, a missing
// or unreadable minute is 0.
DayTime parseDayTime(const QString &text, int defaultHour);
// Two digits each, joined by ":".
QString formatDayTime(DayTime time);

// The stored `businessHours` ("closed" or "<open>-<close>" per day) as seven days; missing or
// empty entries are open 09:00 to 22:00.
BusinessWeek readBusinessWeek(const QStringList &stored);
// Always seven entries, in day order.
QStringList writeBusinessWeek(const BusinessWeek &week);

// "Monday" .. "Sunday".
const QStringList &weekDayNames();

}  // namespace features::settings
