/*
 * Builds the order screen's fixed-pattern texts from plain values, with fallbacks for a blank
 * restaurant name and an absent waiter.
 */
#include "features/waiter_tablet/taking/order_screen_model.h"

#include "features/waiter_tablet/taking/tablet_format.h"

namespace features::waiter_tablet {

QString restaurantTitle(const QString &restaurantName) {
    const QString trimmed = restaurantName.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("VELKA HOTEL") : trimmed.toUpper();
}

QString waiterSeatLine(const std::optional<QString> &waiterName, int64_t table, int64_t seat) {
    QString first = QStringLiteral("WAITER");
    // Takes the text before the first space, so "Ravi Kumar" gives "RAVI".
    if (waiterName && !waiterName->isEmpty()) first = waiterName->section(QLatin1Char(' '), 0, 0).toUpper();
    return QStringLiteral("HI, %1 • T-%2 • SEAT %3").arg(first, paddedTable(table)).arg(seat);
}

QString cartBarCount(int64_t count) {
    return QStringLiteral("TOTAL (%1 ITEMS)").arg(count);
}

}  // namespace features::waiter_tablet
