#pragma once

// The batch-cooking summary: how much of each dish is still to cook across the waiting orders.

#include "models/waiter_order.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace features::kitchen {

struct SummaryDish {
    QString displayName;  // of the first line met
    bool isVeg = true;
    int64_t quantity = 0;
    QStringList orderLabels;  // distinct, in order of first insertion
    QStringList notes;        // distinct trimmed notes, in order of first insertion
    bool operator==(const SummaryDish &) const = default;
};

struct KitchenSummary {
    int64_t totalItems = 0;
    std::vector<SummaryDish> dishes;  // largest quantity first; equal ones in the order first met
    int waitingLabels = 0;
};

// "T-05", "PARCEL · Counter", "DELIVERY · Order", ...
QString summaryOrderLabel(const WaiterOrder &order);
KitchenSummary kitchenSummary(const std::vector<WaiterOrder> &orders);
// "6 tables · T-01 · T-03 · PARCEL · Counter · DELIVERY · Order +2"
QString dishLabelsLine(const SummaryDish &dish);

}  // namespace features::kitchen
