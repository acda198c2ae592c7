/*
 * Turns order lists into the plain values the kitchen live sheet displays. For the board, orders
 * pass the kitchen gate, are split by status and sorted, and BoardCache holds on to the result.
 * For the Orders view, the lists are cut at the day's start and narrowed by type and search, while
 * cardFlags() and the text helpers describe a single card. Apart from BoardCache, nothing here
 * keeps state between calls.
 */
#include "features/cashier/kitchen_live/kitchen_live_model.h"

#include "core/utils/optional_text.h"
#include "features/void_confirm/void_confirm_model.h"

#include <algorithm>

namespace features::cashier {

using utils::blank;

BoardColumns boardColumns(const Orders &active, const KitchenGate &gate) {
    BoardColumns columns;
    const DateTime now = DateTime::now();  // unused without the age limit
    for (const auto &order : active) {
        if (!features::kitchen::kitchenBoardShows(order, gate, now, false)) continue;
        switch (order.status) {
            case OrderStatus::placed:
            case OrderStatus::pending:
                columns.fresh.push_back(order);
                break;
            case OrderStatus::preparing:
                columns.cooking.push_back(order);
                break;
            case OrderStatus::ready:
                columns.ready.push_back(order);
                break;
            default:
                break;
        }
    }
    // Stable, so orders the comparison ranks as equal keep their order from the list and do not
    // swap places when the columns are computed again.
    for (Orders *column : {&columns.fresh, &columns.cooking, &columns.ready})
        std::stable_sort(column->begin(), column->end(), features::kitchen::rushFirstThenOldest);
    return columns;
}

// Compares the generation, not the orders, so the caller must change it with each new list or the
// old columns come back. Both stored keys start empty, which makes the first call compute. The
// returned reference shows new content after the next recompute.
const BoardColumns &BoardCache::columnsFor(const Orders &active, uint64_t generation, const KitchenGate &gate) {
    if (source_ != generation || gate_ != gate) {
        columns_ = boardColumns(active, gate);
        source_ = generation;
        gate_ = gate;
        ++computed_;
    }
    return columns_;
}

Orders sinceFloor(const Orders &orders, const std::optional<DateTime> &dayStart) {
    if (!dayStart) return orders;
    Orders kept;
    for (const auto &o : orders)
        if (o.createdAt.isAfter(*dayStart)) kept.push_back(o);
    return kept;
}

Orders ordersShown(const Orders &today, const Orders &cancelled, const std::optional<QString> &typeFilter,
                   const QString &query) {
    Orders list;
    // "Cancelled" selects another list, not an order type. An empty filter never equals a text, so
    // it falls through to the next branch.
    if (typeFilter == kCancelledFilter) {
        list = cancelled;
    } else if (!typeFilter) {
        list = today;
    } else {
        for (const auto &o : today)
            if (o.orderType == *typeFilter) list.push_back(o);
    }
    // The query " 12 " becomes "12" and finds order 112 as well as 12, since a match may start
    // anywhere in the text.
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return list;
    Orders found;
    for (const auto &o : list) {
        bool hit =
            o.displayOrderNumber().toLower().contains(q) || o.customerName.value_or(QString()).toLower().contains(q);
        for (const auto &line : o.items) hit = hit || line.displayName().toLower().contains(q);
        if (hit) found.push_back(o);
    }
    return found;
}

QColor typeColour(const QString &type) {
    if (type == kCancelledFilter) return AppColors::error();
    if (type == QLatin1String("Dining")) return AppColors::blue();
    if (type == QLatin1String("Parcel")) return AppColors::deepOrange();
    // Delivery lands here, and so does a type not named above.
    return AppColors::teal();
}

// The sheet pairs its chips with this list by position, so the number and order of the entries
// must not depend on the orders.
std::vector<TypeChip> typeChips(const Orders &today, const Orders &cancelled) {
    auto countOf = [&](const QString &type) {
        return int(
            std::count_if(today.begin(), today.end(), [&](const WaiterOrder &o) { return o.orderType == type; }));
    };
    std::vector<TypeChip> chips{{QStringLiteral("All"), std::nullopt, int(today.size()), kReadyColour}};
    for (const QString type : {QStringLiteral("Dining"), QStringLiteral("Parcel"), QStringLiteral("Delivery")})
        chips.push_back({type, type, countOf(type), typeColour(type)});
    chips.push_back({kCancelledFilter, kCancelledFilter, int(cancelled.size()), typeColour(kCancelledFilter)});
    return chips;
}

QString emptyOrdersText(const QString &query, const std::optional<QString> &typeFilter) {
    const QString trimmed = query.trimmed();
    // The search text wins over the filter, so a search among cancelled orders without a hit names
    // the query.
    if (!trimmed.isEmpty()) return QStringLiteral("No orders match \"%1\"").arg(trimmed);
    if (typeFilter == kCancelledFilter) return QStringLiteral("No cancelled orders");
    return QStringLiteral("No orders");
}

CardFlags cardFlags(const WaiterOrder &order) {
    CardFlags flags;
    flags.cancelled = order.status == OrderStatus::cancelled;
    const bool numbered = !blank(order.billNumber);
    // A Delivery order without a channel can carry a bill number and still not count as billed;
    // for it only the billed status decides. A numbered Parcel order counts as billed at once.
    const bool codDelivery = order.orderType == QLatin1String("Delivery") && blank(order.channel);
    flags.billed = order.status == OrderStatus::billed || (numbered && !codDelivery);
    // Pending orders get no buttons, although the board shows them in the same column as placed
    // ones.
    flags.actions = order.status == OrderStatus::placed && !flags.billed;
    return flags;
}

QString whereLine(const WaiterOrder &order) {
    const QString where = order.whereLabel().trimmed();
    if (where.isEmpty()) return QString();
    const QString by = order.placedByShort();
    if (!by.isEmpty() && by.compare(where, Qt::CaseInsensitive) != 0) return where + QStringLiteral(" · ") + by;
    return where;
}

QString twelveHourTime(const DateTime &time) {
    const DateTime local = time.toLocal();
    // Hour 0 and hour 12 both give 12: 00:05 reads "12:05 AM", 12:05 reads "12:05 PM" and 13:07
    // reads "1:07 PM".
    const int hour = local.hour() % 12 == 0 ? 12 : local.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour)
        .arg(local.minute(), 2, 10, QLatin1Char('0'))
        .arg(local.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString cancelMeta(const WaiterOrder &order) {
    QStringList parts;
    if (!blank(order.cancelledBy)) parts << QStringLiteral("By ") + order.cancelledBy->trimmed();
    if (order.cancelledAt) parts << twelveHourTime(*order.cancelledAt);
    return parts.join(QStringLiteral("  ·  "));
}

double orderTotal(const WaiterOrder &order) {
    return order.subtotal() + (order.orderType == QLatin1String("Delivery") ? order.deliveryCharge : 0);
}

// The last condition keeps an order that names itself as its parent from counting as its own later
// round.
Orders laterRounds(const Orders &active, const QString &orderId) {
    Orders rounds;
    for (const auto &o : active)
        if (o.parentOrderId == orderId && o.status != OrderStatus::cancelled && o.id != orderId) rounds.push_back(o);
    return rounds;
}

std::optional<QString> laterRoundsWarningFor(int rounds) {
    if (rounds <= 0) return std::nullopt;
    return features::void_confirm::laterRoundsWarning(rounds);
}

}  // namespace features::cashier
