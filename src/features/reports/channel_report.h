#pragma once

// What each online partner sold in the report period, what it keeps (commission and its further
// charges, a flat weekly charge once for every ISO week with a bill) and the payout to expect.
// An estimate over the period's bills by bill date; the weekly reconciliation is the settlements'.

#include "core/database/repositories/bill_repository.h"
#include "models/day_close.h"
#include "models/restaurant_settings.h"

#include <QString>

#include <vector>

namespace features::reports {

inline constexpr size_t kChannelTopItems = 10;

// A dish (with its size) a partner sold: quantity and amount.
using ChannelItemRow = ZItemRow;

struct ChannelDayRow {
    DateTime day;  // local midnight
    int64_t orders = 0;
    double sales = 0;
    bool operator==(const ChannelDayRow &) const = default;
};

struct ChannelReportRow {
    QString channel;
    int64_t orders = 0;
    double sales = 0;  // each bill taken to whole hundredths first
    double grossBeforeDiscount = 0;
    double discounts = 0;
    double tax = 0;
    bool allTaxInclusive = false;
    bool mixedTaxInclusive = false;
    double commission = 0;
    double otherCharges = 0;
    int64_t cancelledCount = 0;
    double cancelledAmount = 0;
    std::vector<ChannelItemRow> topItems;  // most sold first, at most 10
    std::vector<ChannelDayRow> days;       // newest first, every day

    double avgOrder() const { return orders < 1 ? 0 : sales / double(orders); }
    double totalDeducted() const { return commission + otherCharges; }
    double deductionPercent() const { return sales > 0 ? totalDeducted() / sales * 100 : 0; }
    double netPayout() const { return sales - totalDeducted(); }
    bool operator==(const ChannelReportRow &) const = default;
};

// One row per partner with a live or cancelled bill paid by its settlement method, largest sales
// first. The bill's own channel plays no part.
std::vector<ChannelReportRow> channelReportOf(const BillRepository::Bills &live, const BillRepository::Bills &cancelled,
                                              const RestaurantSettings &settings);

}  // namespace features::reports
