/*
 * Hands each date and pattern unchanged to the shared English formatter.
 */
#include "core/printer/ticket_dates.h"

#include "core/utils/english_dates.h"

namespace ticket_dates {

QString format(const DateTime &when, const QString &pattern) {
    return english_dates::format(when, pattern);
}

}  // namespace ticket_dates
