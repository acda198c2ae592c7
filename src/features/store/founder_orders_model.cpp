/*
 * Reads an order map for the maker's card: its status, the actions that status allows and the text
 * rows, with a missing key giving a default or no row.
 */
#include "features/store/founder_orders_model.h"

namespace features::store {

// The default stands in for a missing value, not for an empty one: a stored "" stays "" and
// orderActions() then offers cancel alone.
QString statusOf(const PrinterOrder &order) {
    const QVariant status = order.value(QStringLiteral("status"));
    return status.isValid() ? status.toString() : QStringLiteral("pending");
}

std::vector<OrderAction> orderActions(const PrinterOrder &order) {
    const QString status = statusOf(order);
    if (status == QLatin1String("paid")) return {OrderAction::Ship, OrderAction::Cancel};
    if (status == QLatin1String("shipped")) return {OrderAction::Deliver, OrderAction::Cancel};
    if (status == QLatin1String("delivered") || status == QLatin1String("cancelled")) return {};
    return {OrderAction::Cancel};
}

// For example " AB12 " gives "AB12", and three spaces give none.
std::optional<QString> trackingToSend(const QString &typed) {
    const QString tracking = typed.trimmed();
    if (tracking.isEmpty()) return std::nullopt;
    return tracking;
}

// A missing key turns into an empty text, which `add` drops, so an order with just a phone gives
// one row or, with a tracking line, two.
std::vector<OrderLine> founderOrderLines(const PrinterOrder &order) {
    std::vector<OrderLine> lines;
    const auto add = [&lines](Icon::Name icon, const QString &text) {
        if (!text.isEmpty()) lines.push_back({icon, text});
    };
    add(Icon::person, order.value(QStringLiteral("customerName")).toString());
    add(Icon::phone, order.value(QStringLiteral("customerPhone")).toString());
    add(Icon::place, order.value(QStringLiteral("deliveryAddress")).toString());
    add(Icon::localShipping, trackingLine(order));
    return lines;
}

}  // namespace features::store
