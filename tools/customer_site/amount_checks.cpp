/*
 * Looks for the first number in a web order that is out of bounds and words the reason for it.
 * Lines are checked in order, price before quantity, then the delivery charge and the coordinates;
 * the first problem ends the search.
 */
#include "tools/customer_site/amount_checks.h"

#include "cloud/engine/sale_amounts.h"

#include <cmath>

namespace customer_site {

namespace {

using namespace cloud::engine::sale_bounds;

// "<what> is not a number" or "<what> must be from <low> to <high>", or none.
std::optional<QString> outside(double value, double low, double high, const QString &what) {
    // Has to come before the range test: comparisons with NaN are false, so NaN would pass as
    // within bounds.
    if (!std::isfinite(value)) return QStringLiteral("%1 is not a number").arg(what);
    if (value < low || value > high)
        return QStringLiteral("%1 must be from %2 to %3").arg(what).arg(qint64(low)).arg(qint64(high));
    return std::nullopt;
}

}  // namespace

std::optional<QString> amountProblem(const WebOrder &order) {
    for (const WebOrderLine &line : order.lines) {
        if (auto p = outside(line.price, 0, kMaxPrice, QStringLiteral("\"%1\": the price").arg(line.name))) return p;
        if (auto p = outside(double(line.quantity), 1, double(kMaxQuantity),
                             QStringLiteral("\"%1\": the quantity").arg(line.name)))
            return p;
    }
    if (auto p = outside(order.deliveryCharge, 0, kMaxPrice, QStringLiteral("the delivery charge"))) return p;
    // Coordinates are optional, and a missing one is no problem.
    if (order.latitude)
        if (auto p = outside(*order.latitude, -90, 90, QStringLiteral("the latitude"))) return p;
    if (order.longitude)
        if (auto p = outside(*order.longitude, -180, 180, QStringLiteral("the longitude"))) return p;
    return std::nullopt;
}

}  // namespace customer_site
