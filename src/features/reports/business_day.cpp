#include "features/reports/business_day.h"

#include "core/database/database_service.h"
#include "core/database/repositories/bill_index.h"
#include "core/database/repositories/bill_statistics.h"

namespace features::reports {

namespace {
constexpr int64_t kHourMicros = 3'600'000'000LL;
}

bool BusinessDaySales::spansMidnight() const {
    const DateTime a = from.toLocal();
    const DateTime b = to.toLocal();
    return a.year() != b.year() || a.month() != b.month() || a.day() != b.day();
}

int64_t BusinessDaySales::hoursOpen() const {
    return (to.microsecondsSinceEpoch() - from.microsecondsSinceEpoch()) / kHourMicros;
}

bool BusinessDaySales::overdue() const {
    return to.microsecondsSinceEpoch() - from.microsecondsSinceEpoch() > 36 * kHourMicros;
}

std::optional<BusinessDayWindow> businessDayWindowOf(const std::optional<DateTime> &lastClose, const DateTime &now) {
    if (!lastClose || !lastClose->isBefore(now)) return std::nullopt;
    return BusinessDayWindow{*lastClose, now};
}

BusinessDaySales businessDaySalesOf(const BillRepository::Bills &bills, const BusinessDayWindow &window) {
    BusinessDaySales sales{window.from, window.to};
    bill_stats::PaymentTally paid;
    for (const auto &bill : bills) {
        if (bill->isCancelled) continue;
        paid.add(*bill);
        sales.totalSales += bill->total;
        sales.billCount += 1;
    }
    sales.cash = paid.cash().amount;
    sales.card = paid.card().amount;
    sales.other = sales.totalSales - sales.cash - sales.card;
    return sales;
}

int64_t unassignedBillCountOn(const DateTime &dayMidnight) {
    const int64_t after = dayMidnight.microsecondsSinceEpoch() - 1'000'000;
    const DateTime next = dayMidnight.toLocal().addDays(1).startOfDay();
    const auto bills =
        BillIndex::of(DatabaseService::billsBox()).between(after + 1, next.microsecondsSinceEpoch(), false);
    int64_t count = 0;
    for (const auto &bill : bills)
        if (!bill->isCancelled && (!bill->sessionId || bill->sessionId->isEmpty())) ++count;
    return count;
}

}  // namespace features::reports
