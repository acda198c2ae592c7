/*
 * Works out the texts, flags and amounts of one order row from the order and its context, changing
 * neither. The view is filled from top to bottom, and later parts lean on earlier ones: `settling`
 * needs `settle`, and the collected amount falls back on the order value. Status, pickup, own
 * delivery and channel together decide which actions are offered. Fields that no branch sets keep
 * their defaults, which stand for "not shown" or "not offered".
 */
#include "features/delivery/order_row_model.h"

#include "features/delivery/customer_cancel_alert.h"

#include "core/printer/ticket_dates.h"
#include "core/utils/optional_text.h"
#include "features/delivery/delivery_figures.h"

namespace features::delivery {

using utils::trimmed;

namespace {

// The time is converted to local first, so the row shows the till's own clock whatever zone the
// stored time is in.
QString clock(const DateTime &at) {
    return ticket_dates::format(at.toLocal(), QStringLiteral("h:mm AP"));
}

bool among(OrderStatus status, std::initializer_list<OrderStatus> statuses) {
    return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
}

}  // namespace

// `context.settings` is dereferenced without a test, so the caller must set it although its
// default is null. `context.now` is needed for the lateness.
OrderRowView orderRowView(const WaiterOrder &order, const RowContext &context) {
    OrderRowView v;
    const OrderStatus s = order.status;
    const bool hasChannel = order.channel && !order.channel->isEmpty();
    // A bill number of blanks alone counts as no bill.
    const bool unbilled = trimmed(order.billNumber).isEmpty();
    v.number = QStringLiteral("#") + order.displayOrderNumber();
    v.weDeliver = order.selfHandled;
    v.pickup = order.isPickup;
    v.status = OrderStatusExt::label(s).toUpper();
    v.delivered = s == OrderStatus::delivered;
    v.value = deliveryOrderValue(order, *context.settings);

    v.created = clock(order.createdAt);
    // A delivery time wins over the promised one. With neither a delivery time nor both acceptance
    // and ETA, the tail stays empty and the tone plain.
    if (order.deliveredAt) {
        v.timeTail = QStringLiteral("delivered ") + clock(*order.deliveredAt);
        v.tone = TimeTone::delivered;
    } else if (order.acceptedAt && order.deliveryEtaMinutes) {
        const DateTime due = order.acceptedAt->addSeconds(*order.deliveryEtaMinutes * 60);
        const QString word = order.isPickup ? QStringLiteral("ready by") : QStringLiteral("due");
        // Integer division drops the part minute: 59 seconds past due gives 0 and still reads as
        // due, 125 seconds gives "LATE by 2 min". Before the due time the result is zero or
        // negative.
        const int64_t late = (context.now.microsecondsSinceEpoch() - due.microsecondsSinceEpoch()) / 60'000'000;
        const QString when = word + QLatin1Char(' ') + clock(due);
        if (late <= 0) {
            v.timeTail = when;
            v.tone = TimeTone::due;
        } else {
            v.timeTail = QStringLiteral("LATE by %1 min · ").arg(late) + when;
            v.tone = TimeTone::late;
        }
    }

    v.customer = trimmed(order.customerName);
    v.address = trimmed(order.deliveryAddress);
    v.phone = trimmed(order.customerPhone);
    for (const WaiterOrderItem &item : order.items) {
        // Two of an item with a variation read "2× Name - Variation"; an empty variation adds no
        // dash.
        const QString variation = item.variationName.value_or(QString());
        v.items << QStringLiteral("%1× %2")
                       .arg(item.quantity)
                       .arg(variation.isEmpty() ? item.name : item.name + " - " + variation);
    }

    v.acceptReject = s == OrderStatus::awaitingAcceptance;
    // Offered just where no kitchen display will move the order to ready, and not once it has a
    // bill number.
    v.markReady = order.orderType == QLatin1String("Delivery") && !context.kitchenShows &&
                  among(s, {OrderStatus::placed, OrderStatus::preparing, OrderStatus::pending}) && unbilled;
    // A pickup settles once it is ready and unbilled. An own delivery settles from placed onwards
    // even with a bill number, because `settleSelfHandled` can settle onto an existing bill. Other
    // deliveries keep `settle` false.
    if (order.isPickup)
        v.settle = among(s, {OrderStatus::ready, OrderStatus::served}) && unbilled;
    else if (order.selfHandled)
        v.settle = among(s, {OrderStatus::placed, OrderStatus::preparing, OrderStatus::ready, OrderStatus::served,
                             OrderStatus::outForDelivery});
    v.settling = v.settle && context.inFlight;
    v.settleLabel = order.isPickup ? QStringLiteral("COLLECT & BILL") : QStringLiteral("DELIVERED & BILL");
    const bool noRider = trimmed(order.assignedDeliveryBoyId).isEmpty();
    // Before acceptance the items are open to editing. Once placed, no rider may be assigned, and
    // the order must be either a delivery without a channel, billed or not, or any order still
    // unbilled.
    v.editItems = s == OrderStatus::awaitingAcceptance ||
                  (s == OrderStatus::placed && noRider &&
                   ((order.orderType == QLatin1String("Delivery") && !hasChannel) || unbilled));
    v.editCustomer = !v.delivered && s != OrderStatus::cancelled && !hasChannel;
    v.deliveryCharge = order.deliveryCharge;

    const QString code = trimmed(order.deliveryOtp);
    if (!code.isEmpty() && !v.delivered)
        v.code = (order.isPickup ? QStringLiteral("Pickup code") : QStringLiteral("Delivery OTP")) + ": " + code;

    const QString rider = trimmed(order.assignedDeliveryBoyName);
    // These orders show a rider if one is named, but the line cannot be tapped to change it.
    if (v.delivered || s == OrderStatus::cancelled || order.isPickup || hasChannel) {
        if (!rider.isEmpty()) v.riderLine = QStringLiteral("Rider: ") + rider;
    } else {
        v.riderTappable = true;
        // Own delivery is tested before the rider's name, so the undo text shows even if a name is
        // still on the order.
        if (order.selfHandled)
            v.riderLine = QStringLiteral("We are delivering this · tap to undo");
        else if (!rider.isEmpty())
            v.riderLine = QStringLiteral("Rider: %1 · tap to reassign").arg(rider);
        else
            v.riderLine = QStringLiteral("Assign delivery boy");
    }

    if (v.delivered) {
        v.verified = order.collectionVerified;
        // The order value stands in just when no amount was recorded; a recorded 0 stays 0.
        v.collected = order.collectedAmount.value_or(v.value);
        v.method = order.paymentMethod.value_or(QStringLiteral("Cash"));
    } else if (s == OrderStatus::cancelled) {
        // A cancelled order stays on the day's list with the reason, for whoever asks after it.
        v.footer = cancelledLine(order);
    } else if (order.isPickup) {
        if (s == OrderStatus::awaitingAcceptance)
            v.footer = QStringLiteral("New order — accept to start cooking");
        else if (among(s, {OrderStatus::ready, OrderStatus::served}))
            v.footer = QStringLiteral("Ready — waiting for the customer");
        else
            v.footer = QStringLiteral("Preparing — bill when READY");
    } else {
        v.footer = QStringLiteral("Awaiting delivery — COD");
    }
    return v;
}

}  // namespace features::delivery
