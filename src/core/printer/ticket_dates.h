#pragma once

#include "core/utils/date_time.h"

#include <QString>

// Dates as tickets print them, with English month names and AM/PM whatever the system locale.
namespace ticket_dates {

// Any pattern of QDateTime::toString, in US English, from the date-time's own calendar fields.
QString format(const DateTime &when, const QString &pattern);

// Kitchen ticket: 05-Mar-2026  7:05 PM (two blanks).
inline QString kitchen(const DateTime &when) {
    return format(when, QStringLiteral("dd-MMM-yyyy  h:mm AP"));
}
// Text bill: 05-03-2025 19:45:10.
inline QString billText(const DateTime &when) {
    return format(when, QStringLiteral("dd-MM-yyyy HH:mm:ss"));
}
// Drawn bill: 05-Mar-2025   07:45 PM (three blanks).
inline QString billDrawn(const DateTime &when) {
    return format(when, QStringLiteral("dd-MMM-yyyy   hh:mm AP"));
}

}  // namespace ticket_dates
