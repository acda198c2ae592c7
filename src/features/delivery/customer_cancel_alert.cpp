/*
 * Words the cancellation texts and, on each new state of the book, compares every changed order
 * with the status last remembered for it. Only a step from open to cancelled by the customer
 * reaches the hooks.
 */
#include "features/delivery/customer_cancel_alert.h"

#include "core/utils/optional_text.h"


namespace features::delivery {

using utils::trimmed;

bool cancelledByCustomer(const WaiterOrder &order) {
    if (order.status != OrderStatus::cancelled || order.waiterId != QLatin1String("web_customer")) return false;
    if (!trimmed(order.rejectReason).isEmpty()) return false;  // the counter rejected it
    // The ordering site signs a cancellation with the customer's name, or "Customer".
    const QString by = trimmed(order.cancelledBy);
    // "customer" matches in any letter case, while a name must match exactly. The empty test keeps
    // a missing signature from equalling a missing customer name.
    return by.compare(QLatin1String("Customer"), Qt::CaseInsensitive) == 0 ||
           (!by.isEmpty() && by == trimmed(order.customerName));
}

QString customerCancelMessage(const WaiterOrder &order) {
    const QString reason = trimmed(order.cancelReason);
    const QString head = QStringLiteral("Order #%1 cancelled by the customer").arg(order.displayOrderNumber());
    return reason.isEmpty() ? head : head + QStringLiteral(": ") + reason;
}

QString cancelledLine(const WaiterOrder &order) {
    const QString reason = trimmed(order.cancelReason);
    QString head = QStringLiteral("Cancelled");
    if (cancelledByCustomer(order))
        head += QStringLiteral(" by the customer");
    else if (!trimmed(order.cancelledBy).isEmpty())
        head += QStringLiteral(" by ") + trimmed(order.cancelledBy);
    return reason.isEmpty() ? head : head + QStringLiteral(": ") + reason;
}

void CustomerCancelAlert::onBook(const DeliveryBook &book) {
    const auto look = [this](const WaiterOrder &order) { this->look(order); };
    // changedSince hands over nothing when it answers false, so the full walk never repeats an
    // order.
    if (!seeded_ || !book.changedSince(stamp_, look)) book.forEachUnordered(look);
    stamp_ = book.stamp();
    seeded_ = true;
}

// During the first pass seeded_ is still false, so orders are only recorded. An order that first
// appears already cancelled later on stays quiet too.
void CustomerCancelAlert::look(const WaiterOrder &order) {
    const bool cancelled = order.status == OrderStatus::cancelled;
    const auto known = cancelled_.constFind(order.id);
    // Worked out before the insert below, which overwrites the old value and may invalidate the
    // iterator.
    const bool wasOpen = seeded_ && known != cancelled_.cend() && !known.value();
    // Recorded before the early return, so a cancellation that is not announced now is not
    // announced later either.
    cancelled_.insert(order.id, cancelled);
    if (!cancelled || !wasOpen || !cancelledByCustomer(order) || !hooks_.deskRole()) return;
    hooks_.chime();
    hooks_.message(customerCancelMessage(order));
}

}  // namespace features::delivery
