/*
 * Converts the stored list of opening hours into a week of seven days and back. Reading splits an
 * entry at the dash and hands each half to the time parser with its own default hour; writing pads
 * through formatDayTime(), so an entry stored as "9-17:30" goes back as "09:00-17:30".
 */
#include "features/settings/business_hours_model.h"

namespace features::settings {

DayTime parseDayTime(const QString &text, int defaultHour) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    DayTime time;
    bool ok = false;
    const int hour = parts.value(0).toInt(&ok);
    time.hour = ok ? hour : defaultHour;
    if (parts.size() > 1) {
        const int minute = parts[1].toInt(&ok);
        if (ok) time.minute = minute;
    }
    return time;
}

QString formatDayTime(DayTime time) {
    return QStringLiteral("%1:%2").arg(time.hour, 2, 10, QLatin1Char('0')).arg(time.minute, 2, 10, QLatin1Char('0'));
}

BusinessWeek readBusinessWeek(const QStringList &stored) {
    BusinessWeek week;
    for (int i = 0; i < 7; ++i) {
        // value(i) gives an empty string past the end of the list, so a short list leaves its last
        // days at the struct defaults.
        const QString text = stored.value(i).trimmed();
        BusinessDay &day = week[size_t(i)];
        const bool closed = text.compare(QLatin1String("closed"), Qt::CaseInsensitive) == 0;
        if (!text.isEmpty() && !closed) {
            const QStringList parts = text.split(QLatin1Char('-'));
            day.open = parseDayTime(parts[0], 9);
            // With no dash, value(1) is empty and the closing hour falls back to 22: "10" reads as
            // 10:00 to 22:00.
            day.close = parseDayTime(parts.value(1), 22);
        } else {
            day.closed = closed;
        }
    }
    return week;
}

QStringList writeBusinessWeek(const BusinessWeek &week) {
    QStringList hours;
    // A closed day is written without its hours; read back, it has the default 09:00 and 22:00.
    for (const BusinessDay &day : week)
        hours << (day.closed ? QStringLiteral("closed")
                             : formatDayTime(day.open) + QLatin1Char('-') + formatDayTime(day.close));
    return hours;
}

const QStringList &weekDayNames() {
    static const QStringList names = {QStringLiteral("Monday"),   QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
                                      QStringLiteral("Thursday"), QStringLiteral("Friday"),  QStringLiteral("Saturday"),
                                      QStringLiteral("Sunday")};
    return names;
}

}  // namespace features::settings
