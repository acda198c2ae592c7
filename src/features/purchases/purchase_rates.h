#pragma once

// The rate last paid for each stock item, from the bills of the live list.

#include "core/utils/date_time.h"
#include "models/purchase_bill.h"

#include <QHash>
#include <QString>

#include <vector>

namespace features::purchases {

struct PurchaseRate {
    DateTime date;  // the bill's date
    double rate = 0;  // paid per unit, without tax
    QString unit;     // the unit of that purchase line

    bool operator==(const PurchaseRate &) const = default;
};

using PurchaseItemRates = QHash<QString, PurchaseRate>;

// What one unit of the line cost without its tax: (total - tax) / qty.
double netCostPerUnit(const PurchaseItem &line);

// Over `bills` newest created first: a later bill date replaces an entry; on the same date the
// bill created last stays, and within one bill the first line of an item.
PurchaseItemRates itemRatesOf(const std::vector<PurchaseBill> &bills);

}  // namespace features::purchases
