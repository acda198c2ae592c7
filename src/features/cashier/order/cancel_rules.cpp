/*
 * Decides whether a stored order may still be cancelled, sums up a cancelled order for the log and
 * words the outcome for the user. An empty refusal means the cancellation may go ahead.
 */
#include "features/cashier/order/cancel_rules.h"

#include "core/utils/optional_text.h"


namespace features::cashier {

using utils::blank;

OrderCancellation cancellationOf(const WaiterOrder &order, const QString &billNumber, const QString &by,
                                 const QString &reason) {
    OrderCancellation c;
    c.billNumber = billNumber;
    c.by = by;
    QStringList names;
    // Lines of 2 Tea and 1 Cake add 3 to the quantity and give the name 2x Tea, 1x Cake.
    for (const auto &line : order.items) {
        c.quantity += line.quantity;
        c.total += line.total();
        names << QStringLiteral("%1x %2").arg(line.quantity).arg(line.name);
    }
    c.itemName = names.isEmpty() ? QStringLiteral("Order cancelled") : names.join(QStringLiteral(", "));
    c.orderId = order.id;
    c.orderNumber = order.displayOrderNumber();
    c.reason = reason;
    return c;
}

QString cancelRefusal(const WaiterOrder &stored) {
    // The order of the checks matters for the message: a cancelled order would also fail the
    // status test at the end and be reported as already cooking. The bill number is tested apart
    // from the status, so a billed order is refused even while its status is still placed.
    if (stored.status == OrderStatus::cancelled) return QStringLiteral("Order already cancelled");
    if (!blank(stored.billNumber))
        return QStringLiteral("Bill %1 is already settled — cannot cancel now").arg(stored.billNumber->trimmed());
    if (stored.status != OrderStatus::placed && stored.status != OrderStatus::awaitingAcceptance)
        return QStringLiteral("Cooking already started — cannot cancel now");
    return QString();
}

QString cancelOutcome(bool cancelled, bool slipStarted, const QString &orderNumber) {
    if (!cancelled) return QStringLiteral("Cancel failed — try again");
    if (slipStarted) return QStringLiteral("Order #%1 cancelled · slip printed").arg(orderNumber);
    return QStringLiteral("Order #%1 cancelled").arg(orderNumber);
}

}  // namespace features::cashier
