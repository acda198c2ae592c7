/*
 * Decides whether a time belongs to the current business day.
 */
#include "features/waiter/order/business_day.h"

namespace features::waiter {

bool BusinessDay::contains(const DateTime &time) const {
    const DateTime now = DateTime::now();
    // A time equal to the start is outside; a start still ahead is ignored.
    if (start_ && start_->isBefore(now)) return time.isAfter(*start_);
    const DateTime t = time.toLocal();
    return t.year() == now.year() && t.month() == now.month() && t.day() == now.day();
}

}  // namespace features::waiter
