#pragma once

// One seat's bill before anything is billed: the lines merged across its rounds, the totals
// under the region's rules with the zone charge, the preview number of this device's series
// and the printed pre-bill. The card and the paper come from the same functions.

#include "core/region/region_config.h"
#include "models/bill.h"
#include "models/staff.h"
#include "models/waiter_order.h"

#include <QString>

#include <optional>
#include <vector>

struct RestaurantSettings;

namespace features::waiter_tablet {

struct BillReceiptLine {
    QString menuItemId;
    QString displayName;
    double unitPrice = 0;  // price with its add-ons, as first met
    int64_t quantity = 0;
    bool isVeg = false;
    bool operator==(const BillReceiptLine &) const = default;
};

// Merged as the counter merges a seat's rounds (by item, size, add-on names and note), first
// price kept; the add-ons named in sorted order.
std::vector<BillReceiptLine> aggregateLines(const std::vector<WaiterOrder> &orders);

struct PreBillTotals : BillTotals {
    double subtotal = 0;
    double zoneCharge = 0;
};
// `zone` applies only from table 1 up.
PreBillTotals preBillTotals(const std::vector<BillReceiptLine> &lines, int64_t table, const std::optional<Zone> &zone,
                            const RestaurantSettings &settings);

// "#W0042", "#C312346": the number the next bill of this device's series would take; reserves nothing.
QString previewSequentialBillNumber(const RestaurantSettings &settings);
// The first word of the first order's waiter, capitalised; "Waiter" when none is left.
QString receiptWaiterName(const std::vector<WaiterOrder> &orders);
// The orders' display numbers, without blanks or repeats, sorted, joined with ", ".
QString receiptOrderLabel(const std::vector<WaiterOrder> &orders);

// The pre-bill to print: never stored, pushed or numbered.
Bill buildPreBill(const std::vector<WaiterOrder> &orders, int64_t table, int64_t seat, const std::optional<Zone> &zone,
                  const RestaurantSettings &settings, const DateTime &now);

}  // namespace features::waiter_tablet
