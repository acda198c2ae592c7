/*
 * Keeps one kitchen attempt per place in a shared provider map and later matches it against the
 * live orders. rememberAttempt stores the order's id with its units by line key; takeLandedAttempt
 * removes that entry and returns the live order if the cart still covers it. Both need the same
 * key from attemptKeyOf, or the attempt is not found.
 */
#include "features/cashier/billing/flows/kitchen_attempts.h"

#include "features/cashier/billing/flows/kitchen_order_document.h"
#include "features/cashier/billing/flows/kitchen_send.h"

namespace features::cashier {

QString attemptKeyOf(const CurrentOrder &cart, const std::optional<QString> &firedId) {
    if (cart.orderType == QLatin1String("Dining")) return cart.seatKey();
    if (firedId) return QStringLiteral("fired:") + *firedId;
    return cart.orderType;
}

void rememberAttempt(state::ProviderContainer &container, const QString &key, const WaiterOrder &order) {
    KitchenSent lines;
    for (const WaiterOrderItem &item : order.items) lines[waiterLineKeyOf(item)] += item.quantity;
    KitchenAttempts attempts = container.read(kitchenAttemptsProvider);
    attempts.insert(key, KitchenAttempt{order.id, lines});
    container.notifier(kitchenAttemptsProvider).setState(attempts);
}

std::optional<WaiterOrder> takeLandedAttempt(state::ProviderContainer &container, const QString &key,
                                             const CurrentOrder &cart) {
    KitchenAttempts attempts = container.read(kitchenAttemptsProvider);
    const auto found = attempts.constFind(key);
    if (found == attempts.constEnd()) return std::nullopt;
    const KitchenAttempt attempt = *found;
    // Removed before the checks below, so an attempt is consulted once, whatever they find.
    attempts.remove(key);
    container.notifier(kitchenAttemptsProvider).setState(attempts);

    std::optional<WaiterOrder> landed = activeOrderById(container, attempt.orderId);
    if (!landed) return std::nullopt;
    KitchenSent inCart;
    for (const KeyedLine &k : cartByLineKey(cart)) inCart.insert(k.key, k.qty);
    // waiterLineKeyOf and lineKeyOf must agree on a line for this to match. An attempt of 2 units
    // passes with 2 or 3 in the cart, not with 1.
    for (auto it = attempt.lines.constBegin(); it != attempt.lines.constEnd(); ++it)
        if (inCart.value(it.key(), 0) < it.value()) return std::nullopt;
    return landed;
}

}  // namespace features::cashier
