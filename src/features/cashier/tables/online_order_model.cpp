/*
 * Holds the online order dialog's decisions as plain functions of their arguments, with no widget
 * or provider involved. The dialog calls partnerChannels before it opens, onlineOrderStart while
 * it is built and onlineOrderError on each submit.
 */
#include "features/cashier/tables/online_order_model.h"

#include "features/cashier/billing/table_services.h"
#include "features/cashier/order/current_order.h"
#include "models/order_status.h"

namespace features::cashier {

QStringList partnerChannels(const QStringList &enabledChannels) {
    QStringList channels;
    for (const QString &id : enabledChannels)
        if (OrderChannel::aggregators().contains(id)) channels.push_back(id);
    return channels;
}

OnlineOrderStart onlineOrderStart(const CurrentOrder &cart, const QStringList &channels) {
    OnlineOrderStart start;
    // The cart's own partner channel wins even when it is not among those offered. With two or
    // more channels and no such cart, the start stays empty and the cashier must choose.
    if (OrderChannel::isAggregator(cart.channel))
        start.channel = cart.channel;
    else if (channels.size() == 1)
        start.channel = channels.front();
    start.reference = cart.aggregatorRef.value_or(QString()).trimmed();
    start.wasPartnerOrder = cart.isAggregatorOrder();
    return start;
}

QString referenceHint(const std::optional<QString> &channel) {
    if (!channel) return QStringLiteral("e.g. 8842910");
    return QStringLiteral("number on the %1 tablet").arg(OrderChannel::label(*channel));
}

std::optional<QString> onlineOrderError(const std::optional<QString> &channel, const QString &reference,
                                        const BilledPartnerOrder &billedToday, const DateTime &now) {
    if (!channel) return QStringLiteral("Choose a channel");
    const QString ref = reference.trimmed();
    if (ref.isEmpty()) return QStringLiteral("Order ref is required");
    // An empty function skips the billed check. It is asked last, so it receives a channel and a
    // trimmed, non-empty reference.
    if (billedToday) {
        if (const auto bill = billedToday(*channel, ref, now))
            return QStringLiteral("Already billed today as %1").arg(bill->billNumber);
    }
    return std::nullopt;
}

}  // namespace features::cashier
