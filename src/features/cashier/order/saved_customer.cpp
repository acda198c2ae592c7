/*
 * Turns one stored address-book map into a SavedCustomer, reading each field through a reader that
 * checks the kind of its value.
 */
#include "features/cashier/order/saved_customer.h"

#include "models/map_read.h"

namespace features::cashier {

std::optional<SavedCustomer> SavedCustomer::fromMap(const std::optional<QVariantMap> &map) {
    if (!map) return std::nullopt;
    const MapReader r(*map, QStringLiteral("customer"));
    SavedCustomer c;
    c.phone = r.text(QStringLiteral("phone"));
    c.name = r.text(QStringLiteral("name"));
    c.address = r.text(QStringLiteral("address"));
    c.orderCount = r.truncated(QStringLiteral("orderCount"));
    // Text that is not a date leaves updatedAt empty and does not fail the read.
    c.updatedAt = DateTime::tryParse(r.text(QStringLiteral("updatedAt")));
    // Accepted but unused; a value of another kind still fails the read.
    r.optionalAmount(QStringLiteral("lat"));
    r.optionalAmount(QStringLiteral("lng"));
    return c;
}

}  // namespace features::cashier
