/*
 * Rebuilds the date-time from its own calendar fields down to the second, so a pattern showing
 * milliseconds prints zeros.
 */
#include "core/utils/english_dates.h"

#include <QDateTime>
#include <QLocale>

namespace english_dates {

QString format(const DateTime &when, const QString &pattern) {
    const QDateTime dt(QDate(when.year(), when.month(), when.day()), QTime(when.hour(), when.minute(), when.second()));
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(dt, pattern);
}

}  // namespace english_dates
