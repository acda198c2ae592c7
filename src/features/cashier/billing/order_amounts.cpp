/*
 * Searches an order's line prices, add-on prices and four order-level amounts for the first NaN or
 * infinity, and turns a find into a log entry and an exception, so the check has to run before any
 * sum is made from the order.
 */
#include "features/cashier/billing/order_amounts.h"

#include "features/cashier/billing/billing_log.h"

#include <cmath>
#include <stdexcept>

namespace features::cashier {

std::optional<QString> nonFiniteAmountOf(const WaiterOrder &order) {
    for (size_t i = 0; i < order.items.size(); ++i) {
        const WaiterOrderItem &line = order.items[i];
        if (!std::isfinite(line.price)) return QStringLiteral("items[%1].price").arg(i);
        for (size_t a = 0; a < line.addOns.size(); ++a)
            if (!std::isfinite(line.addOns[a].price)) return QStringLiteral("items[%1].addOns[%2].price").arg(i).arg(a);
    }
    // A missing collectedAmount counts as 0 and passes. The names double as the text that is
    // returned.
    const std::pair<const char *, double> amounts[] = {{"deliveryCharge", order.deliveryCharge},
                                                       {"splitCash", order.splitCash},
                                                       {"splitCard", order.splitCard},
                                                       {"collectedAmount", order.collectedAmount.value_or(0)}};
    for (const auto &[name, value] : amounts)
        if (!std::isfinite(value)) return QString::fromLatin1(name);
    return std::nullopt;
}

void requireFiniteAmounts(const WaiterOrder &order) {
    const std::optional<QString> wrong = nonFiniteAmountOf(order);
    if (!wrong) return;
    // Both values go into one arg call, so a percent sign in the order id is not taken for a
    // placeholder.
    billingLog(QStringLiteral("refused to bill order %1: %2 is not a number").arg(order.id, *wrong));
    throw std::invalid_argument("the order holds an amount that is not a number");
}

}  // namespace features::cashier
