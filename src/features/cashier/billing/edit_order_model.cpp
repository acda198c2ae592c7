/*
 * Works on a draft, a vector of order lines that the caller owns and that the add, step and remove
 * functions change in place. lineDiff compares the draft with the order as it was opened, and
 * revisedBill turns it into bill lines and new totals. The refusal functions answer with a text to
 * show, where an empty string lets the edit go on. Nothing is stored or sent from here: the caller
 * writes the results.
 */
#include "features/cashier/billing/edit_order_model.h"

#include "core/billing/bill_totals.h"
#include "core/utils/money.h"
#include "core/utils/number_format.h"
#include "core/utils/optional_text.h"
#include "core/widgets/price_text.h"
#include "features/cashier/order/current_order.h"
#include "features/waiter/order/bill_line.h"
#include "models/menu_pricing.h"
#include "models/order_status.h"
#include "models/restaurant_settings.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace features::cashier {

using utils::blank;

namespace {

// The lower bound matters too: a negative index would pass a plain comparison with the size once
// it is cast to int.
bool validIndex(const Lines &draft, int index) {
    return index >= 0 && index < int(draft.size());
}

}  // namespace

void addToDraft(Lines &draft, const MenuItem &item, const std::optional<QString> &variation, bool parcel,
                const std::optional<QString> &channel, const std::vector<Category> &categories,
                const std::vector<MenuItem> &menu) {
    for (auto &line : draft) {
        // Only a plain line grows. One with add-ons or a note stays as it is and the tap opens a
        // new line, so an extra Tea does not inherit "no sugar". The price is not compared, so a
        // line that grows keeps the price it already has.
        if (line.menuItemId == item.id && line.variationName == variation && line.addOns.empty() &&
            line.note.value_or(QString()).isEmpty()) {
            ++line.quantity;
            return;
        }
    }
    std::optional<QString> counter;
    // There is no break, so the last category with the item's id decides. Without a match the
    // counter stays empty and stationWith gets none.
    for (const auto &c : categories)
        if (c.id == item.categoryId) counter = c.counter;
    WaiterOrderItem line;
    line.menuItemId = item.id;
    line.name = item.name;
    line.nameAr = item.nameAr;
    line.isVeg = item.isVeg;
    line.price = resolvePrice(item, parcel, variation, channel);
    line.quantity = 1;
    line.variationName = variation;
    line.station = item.stationWith(counter);
    if (item.isCombo) {
        // The names of the components are copied into the line in the order of comboItemIds. An id
        // that the given menu does not hold is skipped, so the list can be shorter than the combo.
        for (const QString &id : item.comboItemIds) {
            auto found = std::find_if(menu.begin(), menu.end(), [&](const MenuItem &m) { return m.id == id; });
            if (found != menu.end()) line.comboComponents << found->name;
        }
    }
    draft.push_back(line);
}

void stepUp(Lines &draft, int index) {
    if (validIndex(draft, index)) ++draft[index].quantity;
}

void stepDown(Lines &draft, int index) {
    if (!validIndex(draft, index)) return;
    // The line is erased instead of reaching zero, so stepping down leaves no line of quantity 0
    // in the draft. The indexes of the lines after it shift down by one.
    if (draft[index].quantity <= 1)
        draft.erase(draft.begin() + index);
    else
        --draft[index].quantity;
}

void removeLine(Lines &draft, int index) {
    if (validIndex(draft, index)) draft.erase(draft.begin() + index);
}

double draftSubtotal(const Lines &draft) {
    double sum = 0;
    for (const auto &line : draft) sum += line.total();
    return sum;
}

std::vector<MenuItem> menuOffered(const std::vector<MenuItem> &menu, const std::optional<QString> &category,
                                  const QString &search) {
    // A search of blanks trims to nothing and filters nothing. Both sides are lowered, so "TEA"
    // finds "Iced tea".
    const QString q = search.trimmed().toLower();
    std::vector<MenuItem> shown;
    for (const auto &item : menu) {
        if (!item.sellable()) continue;
        if (category && item.categoryId != *category) continue;
        if (!q.isEmpty() && !item.name.toLower().contains(q)) continue;
        shown.push_back(item);
    }
    // Stable, so items with equal sortOrder keep the order of the menu and the grid does not
    // shuffle between calls.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const MenuItem &a, const MenuItem &b) { return a.sortOrder < b.sortOrder; });
    return shown;
}

std::vector<Category> categoryChips(const std::vector<Category> &categories) {
    std::vector<Category> shown;
    for (const auto &c : categories)
        if (c.isActive) shown.push_back(c);
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Category &a, const Category &b) { return a.sortOrder < b.sortOrder; });
    return shown;
}

QString tilePrice(const MenuItem &item, const std::optional<QString> &channel, bool parcel) {
    const QString price = PriceText::format(priceForChannel(item, channel, parcel));
    return item.hasVariations() ? QStringLiteral("from ") + price : price;
}

// Sums quantities per key on both sides, so lines split or joined under one key cancel out. Tea 3
// in the snapshot against Tea 1 in the draft gives d = 1 - 3 = -2, which lands in removed as a Tea
// line of quantity 2. A key missing on one side counts as 0 there.
LineDiff lineDiff(const Lines &snapshot, const Lines &draft) {
    QHash<QString, int64_t> before;
    QHash<QString, int64_t> after;
    QHash<QString, WaiterOrderItem> standIn;
    // QHash has no fixed order, so this list keeps the keys as first met, snapshot first. The
    // removal records and any printed list then follow the order's own sequence.
    QStringList order;
    for (const auto &line : snapshot) {
        const QString key = waiterLineKeyOf(line);
        if (!before.contains(key) && !order.contains(key)) order << key;
        before[key] += line.quantity;
        standIn.insert(key, line);
    }
    for (const auto &line : draft) {
        const QString key = waiterLineKeyOf(line);
        if (!order.contains(key)) order << key;
        after[key] += line.quantity;
        standIn.insert(key, line);
    }
    LineDiff diff;
    for (const QString &key : order) {
        const int64_t d = after.value(key) - before.value(key);
        if (d == 0) continue;
        WaiterOrderItem line = standIn.value(key);
        line.quantity = std::abs(d);
        (d < 0 ? diff.removed : diff.added).push_back(line);
    }
    return diff;
}

// Counts lines, not units: one line of quantity 3 reads "Remove 3x Tea", two lines of any quantity
// read "Remove 2 items". Name and number go through one arg call, so a percent sign with a digit
// in a dish name is not taken for a placeholder.
QString removalSubject(const Lines &removed, const QString &orderNumber) {
    if (removed.size() == 1)
        return QStringLiteral("Remove %1x %2 from #%3?")
            .arg(removed.front().quantity)
            .arg(removed.front().name, orderNumber);
    return QStringLiteral("Remove %1 from #%2?").arg(fmt::counted(qsizetype(removed.size()), QStringLiteral("item"), QStringLiteral("items"))).arg(orderNumber);
}

QString liveRefusal(const WaiterOrder &live) {
    // Tested before the status, so an order that has both a rider and started cooking is refused
    // with the rider's text.
    const bool rider = live.orderType == QLatin1String("Delivery") && !blank(live.assignedDeliveryBoyId);
    if (rider) return QStringLiteral("A delivery boy is assigned — cannot edit now");
    if (live.status != OrderStatus::placed) return QStringLiteral("Cooking already started — cannot edit now");
    return QString();
}

bool mayReviseBill(const Bill *bill, const WaiterOrder &order) {
    // The null test comes first, which lets callers pass the result of a lookup straight in. The
    // payment method is trimmed but compared with case, so " COD " passes and "cod" does not.
    return bill && !bill->isCancelled && order.orderType == QLatin1String("Delivery") &&
           !OrderChannel::isAggregator(order.channel) && bill->paymentMethod.trimmed() == QLatin1String("COD") &&
           blank(order.assignedDeliveryBoyId);
}

QString settledBillRefusal(const QString &billNumber) {
    return QStringLiteral("Bill %1 is already settled — this order can no longer be edited.").arg(billNumber);
}

QString storedRefusal(const WaiterOrder &stored, const WaiterOrder &snapshot, bool revisableBill) {
    // An order still awaiting acceptance skips the live checks, because liveRefusal would turn
    // down any status other than placed.
    if (stored.status != OrderStatus::awaitingAcceptance) {
        if (const QString refusal = liveRefusal(stored); !refusal.isEmpty()) return refusal;
    }
    // Dining bills name no kitchen order: the order's own bill number is what tells.
    if (!blank(stored.billNumber) && !revisableBill) return settledBillRefusal(stored.billNumber->trimmed());
    // Compared last, so an order that is both billed and changed gets the more telling bill
    // refusal. Any difference in lines or note counts, since the write would replace what the
    // other device stored.
    if (stored.items != snapshot.items || stored.note != snapshot.note) return kChangedElsewhere;
    return QString();
}

Bill revisedBill(Bill bill, const Lines &draft, const RestaurantSettings &settings) {
    const double subtotal = draftSubtotal(draft);
    // Must come before the totals, which would otherwise take off more than the lines are worth:
    // with a discount of 50 and a new subtotal of 30 the discount becomes 30.
    if (bill.discountAmount > subtotal) bill.discountAmount = subtotal;
    // The revised bill keeps the VAT mode it was minted with.
    const BillTotals totals = billing::billTotalsFor(settings, {.subtotal = subtotal,
                                                                .discount = bill.discountAmount,
                                                                .zoneCharge = bill.zoneCharge,
                                                                .deliveryCharge = bill.deliveryCharge,
                                                                .vatInclusive = bill.vatInclusive});
    bill.items.clear();
    for (const auto &line : draft) bill.items.push_back(waiter::billLineOf(line));
    bill.subtotal = subtotal;
    bill.cgst = totals.cgst;
    bill.sgst = totals.sgst;
    bill.roundOff = totals.roundOff;
    bill.total = totals.total;
    return bill;
}

bool totalMoved(double oldTotal, double newTotal) {
    // The margin absorbs floating point noise: 100.00 to 100.01 counts as moved, 100.00 to 100.004
    // does not.
    return std::abs(newTotal - oldTotal) > 0.005;
}

QString revisionReason(double oldTotal, double newTotal) {
    return QStringLiteral("Order edited: total %1 → %2").arg(fmt::recordAmount(oldTotal), fmt::recordAmount(newTotal));
}

QString slipMessage(Slip slip) {
    switch (slip) {
        case Slip::sent:
            return QStringLiteral("Order updated · change slip printing");
        case Slip::noPrinter:
            return QStringLiteral(
                "Order updated — but there is no printer on this device, so the kitchen has NOT been told. "
                "Tell them, or reprint from the till.");
        case Slip::nothingToTell:
            break;
    }
    return QStringLiteral("Order updated");
}

QString slipFailedMessage(const QString &orderNumber) {
    return QStringLiteral("Change slip did NOT print for #%1 — tell the kitchen by hand.").arg(orderNumber);
}

}  // namespace features::cashier
