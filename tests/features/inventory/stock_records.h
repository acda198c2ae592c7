#pragma once

// The stock tests' records: an item of vegetables counted in kg and a kitchen request for one,
// each named by its id.

#include "core/utils/date_time.h"
#include "models/inventory.h"

#include <QString>

namespace stock_testing {

inline InventoryItem stock(const QString &id, double qty, double rate, double low = 0) {
    InventoryItem i;
    i.id = id;
    i.name = id;
    i.category = QStringLiteral("Vegetables");
    i.unit = QStringLiteral("kg");
    i.quantity = qty;
    i.costRate = rate;
    i.lowThreshold = low;
    return i;
}

// Ravi's request, made now.
inline InventoryRequest request(const QString &id, const QString &itemId, double qty,
                                const QString &status = QStringLiteral("pending")) {
    InventoryRequest r;
    r.id = id;
    r.itemId = itemId;
    r.itemName = itemId;
    r.unit = QStringLiteral("kg");
    r.qty = qty;
    r.requestedBy = QStringLiteral("Ravi");
    r.status = status;
    r.createdAt = DateTime::now();
    return r;
}

}  // namespace stock_testing
