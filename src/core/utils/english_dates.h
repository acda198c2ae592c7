#pragma once

#include "core/utils/date_time.h"

#include <QString>

// Dates as the printouts and documents write them: English month names and AM/PM whatever the
// system locale.
namespace english_dates {

// Any pattern of QDateTime::toString, in US English, from the date-time's own calendar fields.
QString format(const DateTime &when, const QString &pattern);

}  // namespace english_dates
