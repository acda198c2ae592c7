/*
 * Formats table numbers, amounts, times and dates the same way for the tablet's screens.
 */
#include "features/waiter_tablet/taking/tablet_format.h"

#include "core/region/region_config.h"

#include <QDate>
#include <QLocale>
#include <QTime>

namespace features::waiter_tablet {

QString paddedTable(int64_t table) {
    // The width of 2 is a minimum, so longer numbers are not cut.
    return QStringLiteral("%1").arg(table, 2, 10, QLatin1Char('0'));
}

QString wholeAmount(const RegionConfig &region, double amount) {
    return region.wholeMoney(amount);
}

QString clockTime(const DateTime &time, bool lowerCase) {
    const DateTime local = time.toLocal();
    // The locale is fixed, so the AM/PM mark does not change with the device's language. The hour
    // and minute are read after toLocal(), in the device's time zone.
    const QString text = QLocale(QLocale::English, QLocale::UnitedStates)
                             .toString(QTime(local.hour(), local.minute()), QStringLiteral("h:mm AP"));
    return lowerCase ? text.toLower() : text;
}

QString shortDate(const DateTime &time) {
    const DateTime local = time.toLocal();
    // The fixed locale keeps the month names English.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(QDate(local.year(), local.month(), local.day()), QStringLiteral("MMM d, yyyy"));
}

}  // namespace features::waiter_tablet
