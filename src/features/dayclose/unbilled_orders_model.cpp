/*
 * Decides which active kitchen orders count as unbilled, which of them may be finished without a
 * bill, and how both are worded. Control runs from unbilledFrom, which gives the list to show, to
 * finishPlanOf, which splits that list and adds the later rounds, and on to finishQuestion, which
 * describes the plan. The functions keep no state and change none of their inputs. Rounds of one
 * order are linked by parentOrderId, and blank ids count as absent throughout.
 */
#include "features/dayclose/unbilled_orders_model.h"

#include "core/region/region_config.h"
#include "core/utils/optional_text.h"
#include "models/order_status.h"

#include <algorithm>

namespace features::dayclose {

using utils::trimmed;

namespace {

// A self-handled delivery counts as being with a rider even when no rider id is set; an id of
// spaces alone does not count.
bool isWithRider(const WaiterOrder &order) {
    return order.orderType == QLatin1String("Delivery") &&
           (order.selfHandled || !trimmed(order.assignedDeliveryBoyId).isEmpty());
}

}  // namespace

// A sales channel wins over the pickup flag, so a pickup order that came through a channel shows
// the channel's label. Any order type other than Delivery and Parcel reads as Dining.
QString kotKindLabel(const WaiterOrder &order) {
    if (order.orderType == QLatin1String("Delivery")) {
        if (!trimmed(order.channel).isEmpty())
            return QStringLiteral("Delivery · ") + OrderChannel::label(*order.channel);
        return order.isPickup ? QStringLiteral("Delivery · pickup") : QStringLiteral("Delivery");
    }
    if (order.orderType == QLatin1String("Parcel"))
        return order.tableNumber != 0 ? QStringLiteral("Parcel · at table") : QStringLiteral("Parcel");
    return QStringLiteral("Dining");
}

// The customer's name stands for the order, or the phone when the name is blank. A delivery with
// reference "A12" and customer "Ravi" gives "A12 · Ravi"; with neither, it falls back to who
// placed it.
QString kotWhereLabel(const WaiterOrder &order) {
    QString who = trimmed(order.customerName);
    if (who.isEmpty()) who = trimmed(order.customerPhone);
    if (order.orderType == QLatin1String("Delivery")) {
        const QString ref = order.aggregatorRef ? order.aggregatorRef->trimmed() : trimmed(order.channelOrderId);
        if (!ref.isEmpty()) return who.isEmpty() ? ref : ref + QStringLiteral(" · ") + who;
        return who.isEmpty() ? order.placedByShort() : who;
    }
    const QString where = order.whereLabel();
    const QString by = order.placedByShort();
    // Avoids saying the same thing twice: a place "Counter" with the placer "counter" gives just
    // "Counter".
    if (where.compare(by, Qt::CaseInsensitive) == 0) return where;
    return where + QStringLiteral(" · ") + by;
}

// There is no default case, so a compiler can warn when a new status is added without a text.
// Cancelled leaves the switch and shares the final return with values outside the enum.
QString orderStatusLabel(OrderStatus status) {
    switch (status) {
        case OrderStatus::pending:
            return QStringLiteral("Pending");
        case OrderStatus::awaitingPayment:
            return QStringLiteral("Awaiting Payment");
        case OrderStatus::awaitingAcceptance:
            return QStringLiteral("New Order");
        case OrderStatus::placed:
            return QStringLiteral("Placed");
        case OrderStatus::preparing:
            return QStringLiteral("Preparing");
        case OrderStatus::ready:
            return QStringLiteral("Ready");
        case OrderStatus::served:
            return QStringLiteral("Served");
        case OrderStatus::outForDelivery:
            return QStringLiteral("Out for delivery");
        case OrderStatus::delivered:
            return QStringLiteral("Delivered");
        case OrderStatus::billed:
            return QStringLiteral("Billed");
        case OrderStatus::completed:
            return QStringLiteral("Completed");
        case OrderStatus::cancelled:
            break;
    }
    return QStringLiteral("Cancelled");
}

QString unbilledTitle(int64_t count) {
    return QStringLiteral("%1 kitchen order%2 with no bill")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

// One order gives 62, raised to 80; three give 186; six give 372, cut to 320. Clamping in 64 bits
// before the cast keeps a huge count from overflowing int.
int unbilledListHeight(int64_t count) {
    return int(std::clamp<int64_t>(count * 62, 80, 320));
}

// Works in two passes: first drops orders that are out, billed or covered by a bill, then hides
// later rounds behind their first round. A bill counts whether the order carries its number or its
// id is among billedOrderIds.
std::vector<WaiterOrder> unbilledFrom(const std::vector<WaiterOrder> &active, const QSet<QString> &billedOrderIds) {
    std::vector<WaiterOrder> open;
    for (const WaiterOrder &o : active) {
        if (o.status == OrderStatus::outForDelivery || o.status == OrderStatus::billed) continue;
        if (!trimmed(o.billNumber).isEmpty() || billedOrderIds.contains(o.id)) continue;
        open.push_back(o);
    }
    // The set must be complete before the next loop, because a later round can stand before its
    // parent in `active`.
    QSet<QString> openIds;
    for (const WaiterOrder &o : open) openIds.insert(o.id);
    std::vector<WaiterOrder> listed;
    for (const WaiterOrder &o : open) {
        // If A and its later round B are both open, only A is listed. If A is already billed, B
        // has no open parent and is listed itself, so its items are not overlooked.
        const QString parent = trimmed(o.parentOrderId);
        if (parent.isEmpty() || !openIds.contains(parent)) listed.push_back(o);
    }
    // The stable sort keeps orders created at the same moment in their incoming order.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const WaiterOrder &a, const WaiterOrder &b) { return a.createdAt.isBefore(b.createdAt); });
    return listed;
}

// The orders a finish covers, first rounds before later ones; those with a rider are left out.
std::vector<WaiterOrder> FinishPlan::all() const {
    std::vector<WaiterOrder> out = toClose;
    out.insert(out.end(), laterRounds.begin(), laterRounds.end());
    return out;
}

// Expects `listed` to come from unbilledFrom over the same `active`. A listed order then has no
// listed parent, so it cannot land in both toClose and laterRounds and be counted twice.
FinishPlan finishPlanOf(const std::vector<WaiterOrder> &listed, const std::vector<WaiterOrder> &active) {
    FinishPlan plan;
    QSet<QString> closing;
    for (const WaiterOrder &o : listed) {
        if (isWithRider(o)) {
            plan.withRider.push_back(o);
        } else {
            plan.toClose.push_back(o);
            closing.insert(o.id);
        }
    }
    // Later rounds were hidden from the list, so they are picked up again from `active`. Those
    // whose parent is with a rider are not added, since `closing` lacks that parent.
    for (const WaiterOrder &o : active) {
        const QString parent = trimmed(o.parentOrderId);
        if (!parent.isEmpty() && closing.contains(parent)) plan.laterRounds.push_back(o);
    }
    // Add-ons are priced per unit, so they are multiplied too: 2 items at 100 with add-ons of 20
    // add 240. Orders with a rider add nothing.
    for (const WaiterOrder &o : plan.all())
        for (const WaiterOrderItem &item : o.items) plan.worth += (item.price + item.addOnsUnitTotal()) * item.quantity;
    return plan;
}

QString ridersOutText(int64_t count) {
    return QStringLiteral(
               "%1 delivery order(s) are still out — mark them delivered and bill them, or unassign the "
               "rider first.")
        .arg(count);
}

// The count and the worth cover the same set, first and later rounds together: 3 orders with 2
// later rounds read as 5, and a second paragraph explains the 2. The paragraphs on later rounds
// and riders appear only when there are some.
QString finishQuestion(const FinishPlan &plan, const RegionConfig &region) {
    QStringList paragraphs;
    paragraphs << QStringLiteral("%1 order(s) worth %2 will be marked finished.")
                      .arg(plan.toClose.size() + plan.laterRounds.size())
                      .arg(region.money(plan.worth));
    if (!plan.laterRounds.empty())
        paragraphs << QStringLiteral("(%1 of them are later rounds on the same orders.)").arg(plan.laterRounds.size());
    paragraphs << QStringLiteral(
        "No bill is created, so this money appears in no report and in no day close. Any "
        "table they hold will show free again.");
    if (!plan.withRider.empty())
        paragraphs << QStringLiteral(
                          "%1 delivery order(s) with a rider assigned are NOT touched — their tracking and "
                          "cash collection stay live.")
                          .arg(plan.withRider.size());
    paragraphs << QStringLiteral("If any of them should be charged for, bill it in Cashier first.");
    return paragraphs.join(QStringLiteral("\n\n"));
}

// Equal counts mean full success; otherwise the text names both counts, as in "3 of 5 closed", and
// asks for another try.
QString finishedText(int64_t ok, int64_t all) {
    if (ok == all) return QStringLiteral("%1 order(s) closed. Run End of Day again.").arg(ok);
    return QStringLiteral("%1 of %2 closed — the rest could not be reached. Check your connection and try again.")
        .arg(ok)
        .arg(all);
}

}  // namespace features::dayclose
