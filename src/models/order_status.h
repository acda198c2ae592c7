#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where a kitchen order stands. Stored in the order document by its name.
enum class OrderStatus {
    pending,
    awaitingPayment,
    awaitingAcceptance,
    placed,
    preparing,
    ready,
    served,
    outForDelivery,
    delivered,
    billed,
    completed,
    cancelled,
};

namespace OrderStatusExt {

// The stored name, e.g. "awaitingPayment".
QString name(OrderStatus status);
// What screens show: "New Order", "Out for delivery", ...
QString label(OrderStatus status);
// "OrderStatus.<name>", the form log lines use.
QString toString(OrderStatus status);
// The status whose name equals `name` exactly; pending for anything else.
OrderStatus fromName(const QString &name);

}  // namespace OrderStatusExt

// Order channel ids: the restaurant's own channels and the online delivery partners,
// with their labels and the payment methods their orders are settled under.
namespace OrderChannel {

// The delivery partners, in the order every walk over them uses.
const QStringList &aggregators();

// True when the trimmed id is one of the partner ids (compared exactly).
bool isAggregator(const std::optional<QString> &channel);
// The display label; an unknown id is shown capitalised, a blank one as "".
QString label(const QString &channel);
// "<Capitalised id>Settlement".
QString settlementMethod(const QString &channel);
// True for a payment method longer than "Settlement" that ends in it (any case).
bool isSettlementMethod(const QString &paymentMethod);
// The partner id a settlement method belongs to, or none.
std::optional<QString> channelOfSettlement(const QString &paymentMethod);

}  // namespace OrderChannel
