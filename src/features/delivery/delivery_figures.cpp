/*
 * Computes the delivery desk's money figures from plain lists of orders, leaving those lists
 * unchanged. Orders are filtered by status, channel and time, then grouped by handler, and each
 * group is summed by summarizeDeliveries, so a handler's row and the report's lines follow one
 * counting rule. In a summary, partner orders and orders paid by settlement add to the count and
 * the collected sum but not to cash or card. Computed totals, report tax and receipts share one
 * bill calculation, totalsOf.
 */
#include "features/delivery/delivery_figures.h"

#include "core/billing/bill_totals.h"
#include "core/region/region_config.h"
#include "core/utils/optional_text.h"
#include "features/waiter/order/bill_line.h"
#include "models/order_status.h"

#include <QHash>

#include <algorithm>

namespace features::delivery {

using utils::trimmed;

namespace {

// The callers dereference deliveredAt right after this test, so a delivered order that lacks the
// time drops out of their lists.
bool hasDeliveredAt(const WaiterOrder &order) {
    return order.status == OrderStatus::delivered && order.deliveredAt.has_value();
}

// Both times are made local before the dates are compared. At UTC+5:30, a delivery at 20:00 UTC on
// the 3rd is 01:30 on the 4th and belongs to the 4th.
bool sameDay(const DateTime &a, const DateTime &b) {
    const DateTime x = a.toLocal();
    const DateTime y = b.toLocal();
    return x.year() == y.year() && x.month() == y.month() && x.day() == y.day();
}

// Adds an order's payment to cash and card the way every figure counts it.
void countPayment(const WaiterOrder &order, double &cash, double &card) {
    // A missing method becomes "" and falls to the last branch, so it counts as cash, as does any
    // method other than split or card. A split order uses its two stored parts and ignores the
    // collected amount.
    const QString method = order.paymentMethod.value_or(QString()).toLower();
    const double collected = order.collectedAmount.value_or(0);
    if (method == QLatin1String("split")) {
        cash += order.splitCash;
        card += order.splitCard;
    } else if (method == QLatin1String("card")) {
        card += collected;
    } else {
        cash += collected;
    }
}

struct Group {
    QString key;
    QString name;
    Orders orders;
};

// Groups in order of first appearance; the label of the group's last order wins.
std::vector<Group> groupByHandler(const Orders &orders) {
    std::vector<Group> groups;
    // Maps a key to its position in groups, not to a pointer, since push_back may move the
    // elements.
    QHash<QString, std::size_t> at;
    for (const WaiterOrder &order : orders) {
        const QString key = handlerKey(order);
        auto found = at.constFind(key);
        if (found == at.constEnd()) {
            // The size is read before the push, so it is the index the new group is about to take.
            found = at.insert(key, groups.size());
            groups.push_back({key, QString(), {}});
        }
        Group &group = groups[*found];
        group.name = handlerLabel(order);
        group.orders.push_back(order);
    }
    return groups;
}

DateTime deliveredOrCreated(const WaiterOrder &order) {
    return order.deliveredAt.value_or(order.createdAt);
}

}  // namespace

bool isPartnerOrder(const WaiterOrder &order) {
    return OrderChannel::isAggregator(order.channel);
}

bool paidBySettlement(const WaiterOrder &order) {
    return OrderChannel::isSettlementMethod(order.paymentMethod.value_or(QString()));
}

DeliverySummary summarizeDeliveries(const Orders &orders) {
    DeliverySummary s;
    for (const WaiterOrder &order : orders) {
        ++s.count;
        s.collected += order.collectedAmount.value_or(0);
        s.deliveryCharges += order.deliveryCharge;
        // Collected can therefore exceed cash plus card. One cash order of 300 and one settled
        // order of 200 give count 2, collected 500, cash 300 and card 0.
        if (isPartnerOrder(order) || paidBySettlement(order)) continue;
        countPayment(order, s.cash, s.card);
    }
    return s;
}

// The tests run in the same order as in handlerLabel, pickup before self, so that key and label
// describe the same handler when both flags are set.
QString handlerKey(const WaiterOrder &order) {
    if (order.isPickup) return QStringLiteral("pickup");
    if (order.selfHandled) return QStringLiteral("self");
    return order.assignedDeliveryBoyId.value_or(QStringLiteral("unassigned"));
}

QString handlerLabel(const WaiterOrder &order) {
    if (order.isPickup) return QStringLiteral("Pickup orders");
    if (order.selfHandled) return QStringLiteral("Cashier own delivery");
    // A rider with a blank name is labelled "Unassigned" though the key is still the rider's id,
    // so rows must be told apart by key and not by label.
    const QString name = trimmed(order.assignedDeliveryBoyName);
    return name.isEmpty() ? QStringLiteral("Unassigned") : name;
}

Orders deliveredOn(const Orders &orders, const DateTime &day) {
    Orders kept;
    for (const WaiterOrder &order : orders)
        if (hasDeliveredAt(order) && sameDay(*order.deliveredAt, day)) kept.push_back(order);
    return kept;
}

Orders deliveredInRange(const Orders &orders, const DateTime &from, const DateTime &to) {
    Orders kept;
    for (const WaiterOrder &order : orders) {
        if (!hasDeliveredAt(order)) continue;
        // The end is excluded, so a delivery exactly at a boundary falls in just one of two
        // adjoining ranges.
        if (order.deliveredAt->isBefore(from) || !order.deliveredAt->isBefore(to)) continue;
        kept.push_back(order);
    }
    return kept;
}

// Follows countPayment in treating whatever is neither split nor card as cash. With 250 in cash, a
// split of 100 cash and 150 card, and a card order of 400, all unverified, the result is {350, 2}.
std::pair<double, int> unverifiedCash(const Orders &orders) {
    double amount = 0;
    int count = 0;
    for (const WaiterOrder &order : orders) {
        if (order.isPickup || order.selfHandled || order.collectionVerified) continue;
        if (isPartnerOrder(order) || paidBySettlement(order)) continue;
        const QString method = order.paymentMethod.value_or(QString()).toLower();
        if (method == QLatin1String("split")) {
            amount += order.splitCash;
            // A split without a cash part leaves nothing to verify, so it isn't counted.
            if (order.splitCash > 0) ++count;
        } else if (method != QLatin1String("card")) {
            amount += order.collectedAmount.value_or(0);
            ++count;
        }
    }
    return {amount, count};
}

std::vector<DeliveryBoyToday> deliveryBoysToday(const Orders &orders,
                                                const std::function<bool(const DateTime &)> &inDay) {
    Orders delivered;
    for (const WaiterOrder &order : orders)
        if (hasDeliveredAt(order) && inDay(*order.deliveredAt)) delivered.push_back(order);
    // Sorting comes before grouping because groupByHandler keeps the order it is given: each
    // group's orders are then newest first, and the name shown is that of the handler's oldest
    // delivery of the day.
    std::stable_sort(delivered.begin(), delivered.end(), [](const WaiterOrder &a, const WaiterOrder &b) {
        return deliveredOrCreated(a).isAfter(deliveredOrCreated(b));
    });
    std::vector<DeliveryBoyToday> rows;
    for (Group &group : groupByHandler(delivered)) {
        DeliveryBoyToday row;
        row.key = group.key;
        row.name = group.name;
        row.summary = summarizeDeliveries(group.orders);
        std::tie(row.cashToVerify, row.cashOrders) = unverifiedCash(group.orders);
        // Moved last, since the summary and the cash to verify above still read the group's
        // orders.
        row.orders = std::move(group.orders);
        rows.push_back(std::move(row));
    }
    // Being stable, the sort leaves handlers with equal sums in order of their latest delivery.
    std::stable_sort(rows.begin(), rows.end(), [](const DeliveryBoyToday &a, const DeliveryBoyToday &b) {
        return a.summary.collected > b.summary.collected;
    });
    return rows;
}

namespace {

BillTotals totalsOf(const WaiterOrder &order, const RestaurantSettings &settings) {
    return billing::billTotalsFor(settings, {.subtotal = order.subtotal(), .deliveryCharge = order.deliveryCharge,
                                             .channel = order.channel});
}

// The report takes only orders with a missing or empty channel; any other channel is left out,
// whether or not it is a partner.
bool ownChannel(const WaiterOrder &order) {
    return !order.channel || order.channel->isEmpty();
}

}  // namespace

// Two passes with different clocks: the orders figures go by createdAt, while collected and perBoy
// go by deliveredAt. An order placed at 23:50 and delivered at 00:20 counts in the first for one
// day and in the second for the next.
DeliveryReport deliveryReport(const Orders &orders, const RestaurantSettings &settings, const DateTime &fromDate,
                              const DateTime &toDate) {
    const DateTime from = fromDate.toLocal().startOfDay();
    // The end is the start of the day after toDate, so that day is included whole: the 3rd to the
    // 5th runs from the 3rd at 00:00 up to, but without, the 6th at 00:00.
    const DateTime to = toDate.toLocal().startOfDay().addDays(1);
    DeliveryReport report;
    for (const WaiterOrder &order : orders) {
        if (order.status == OrderStatus::cancelled || order.status == OrderStatus::awaitingAcceptance) continue;
        if (!ownChannel(order)) continue;
        if (order.createdAt.isBefore(from) || !order.createdAt.isBefore(to)) continue;
        ++report.ordersCount;
        report.ordersValue += deliveryOrderValue(order, settings);
        const BillTotals totals = totalsOf(order, settings);
        // Tax comes from the computed bill even where the value above is the collected amount.
        report.ordersTax += totals.cgst + totals.sgst;
        // Orders still under way add to count, value and tax, but to cash and card only once
        // delivered.
        if (order.status == OrderStatus::delivered && !paidBySettlement(order))
            countPayment(order, report.ordersCash, report.ordersCard);
    }
    Orders delivered;
    for (const WaiterOrder &order : deliveredInRange(orders, from, to))
        if (ownChannel(order)) delivered.push_back(order);
    report.collected = summarizeDeliveries(delivered);
    for (const Group &group : groupByHandler(delivered))
        report.perBoy.push_back({group.name, summarizeDeliveries(group.orders)});
    std::stable_sort(report.perBoy.begin(), report.perBoy.end(), [](const BoyDeliveryStat &a, const BoyDeliveryStat &b) {
        return a.summary.collected > b.summary.collected;
    });
    return report;
}

double computedOrderTotal(const WaiterOrder &order, const RestaurantSettings &settings) {
    return totalsOf(order, settings).total;
}

double deliveryOrderValue(const WaiterOrder &order, const RestaurantSettings &settings) {
    if (order.collectedAmount && *order.collectedAmount > 0) return *order.collectedAmount;
    return computedOrderTotal(order, settings);
}

Bill deliveryReceiptBill(const WaiterOrder &order, const RestaurantSettings &settings) {
    Bill bill = waiter::deliveryBillOf(order, totalsOf(order, settings));
    bill.id = order.id;
    bill.billNumber = order.displayOrderNumber();
    // order.channel is dereferenced only behind this test, so the two must stay together.
    if (isPartnerOrder(order))
        bill.paymentMethod = OrderChannel::settlementMethod(order.channel->trimmed());
    else
        bill.paymentMethod = order.paymentMethod.value_or(QStringLiteral("COD"));
    const QString staff = order.waiterName.trimmed();
    // Otherwise staffName stays as deliveryBillOf left it.
    if (order.waiterId != QLatin1String("web_customer") && !staff.isEmpty()) bill.staffName = staff;
    return bill;
}

}  // namespace features::delivery
