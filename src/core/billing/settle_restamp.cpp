/*
 * Moves the bill in memory only: the session follows any shift, the counter only while series are
 * enabled.
 */
#include "core/billing/settle_restamp.h"

#include "core/billing/counter_series.h"

void restampSettleDrawer(Bill &bill, const std::optional<CashSession> &shift, const RestaurantSettings &settings) {
    if (!shift) return;
    bill.sessionId = shift->sessionId;
    if (CounterSeries::isEnabled(settings)) bill.counterId = shift->effectiveCounterId();
}
