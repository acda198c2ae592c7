/*
 * Works out what the kitchen still lacks and builds the WaiterOrder that carries it. Cart lines
 * are merged by line key and compared with the units already sent; cashierOrderDocument then turns
 * the lines it is given into order items and fills in the rest by order type. Amounts are compared
 * and sent in units, that is, line quantity times parcel multiplier. Nothing is stored here: the
 * sent map, the id and the time come from the caller.
 */
#include "features/cashier/billing/flows/kitchen_order_document.h"

#include "models/menu.h"

#include <QRandomGenerator>

namespace features::cashier {

namespace {

std::optional<QString> nonEmpty(const std::optional<QString> &text) {
    if (!text || text->isEmpty()) return std::nullopt;
    return text;
}

WaiterOrderItem kitchenLineOf(const BillItem &line, const CashierOrderInput &input) {
    WaiterOrderItem item;
    item.menuItemId = line.menuItemId;
    item.name = line.name;
    item.price = line.price;
    // The multiplier is folded in here: 2 of a dish in a parcel set of 3 become 6.
    item.quantity = line.quantity * line.parcelQty;
    item.isVeg = line.isVeg;
    item.variationName = line.variationName;
    item.note = line.note;
    item.addOns = line.addOns;
    item.comboComponents = line.comboComponents;
    item.nameAr = line.nameAr;
    if (input.menu) {
        // An id the menu does not have gives null, and the item then keeps its default station.
        if (const MenuItem *menuItem = input.menu->value(line.menuItemId)) {
            const QString counter = input.categoryCounters.value(menuItem->categoryId);
            item.station = menuItem->stationWith(counter.isEmpty() ? std::nullopt : std::optional<QString>(counter));
        }
    }
    return item;
}

}  // namespace

std::vector<KeyedLine> cartByLineKey(const CurrentOrder &cart) {
    std::vector<KeyedLine> keyed;
    // Holds positions rather than pointers, since push_back may move the elements.
    QHash<QString, std::size_t> at;
    for (const BillItem &line : cart.allFlattenedItems()) {
        const QString key = lineKeyOf(line);
        const int64_t units = line.quantity * line.parcelQty;
        const auto found = at.constFind(key);
        if (found != at.constEnd()) {
            keyed[*found].qty += units;
            continue;
        }
        at.insert(key, keyed.size());
        keyed.push_back(KeyedLine{key, units, line});
    }
    return keyed;
}

KitchenSent sentMapOf(const std::vector<BillItem> &lines) {
    KitchenSent sent;
    for (const BillItem &line : lines) sent[lineKeyOf(line)] += line.quantity * line.parcelQty;
    return sent;
}

std::vector<BillItem> unsentItems(const CurrentOrder &cart, const KitchenSent &sent) {
    std::vector<BillItem> unsent;
    for (const KeyedLine &k : cartByLineKey(cart)) {
        const int64_t missing = k.qty - sent.value(k.key, 0);
        // With 5 in the cart and 3 sent, this yields one line of 2. The multiplier must go back to
        // 1, because the difference is already in units and kitchenLineOf multiplies again.
        if (missing > 0) unsent.push_back(k.rep.copyWith({.quantity = missing, .parcelQty = 1}));
    }
    return unsent;
}

int64_t unsentCount(const CurrentOrder &cart, const KitchenSent &sent) {
    int64_t count = 0;
    // Clamped per key, so a dish sent beyond what the cart now holds cannot hide another still
    // missing: 1 in the cart against 3 sent, and 2 against 0, count as 2, not 0.
    for (const KeyedLine &k : cartByLineKey(cart)) count += std::max<int64_t>(0, k.qty - sent.value(k.key, 0));
    return count;
}

QString cashierOrderId(int64_t epochMs) {
    return QStringLiteral("WO-%1").arg(epochMs);
}

QString cashierWaiterName(const std::optional<QString> &shiftCashier, const std::optional<QString> &signedInName) {
    for (const auto &name : {shiftCashier, signedInName})
        if (name && !name->trimmed().isEmpty()) return name->trimmed();
    return QStringLiteral("Cashier");
}

QString drawFourDigitCode() {
    // bounded(9000) gives 0 to 8999, so adding 1000 keeps the first digit from being zero.
    return QString::number(1000 + QRandomGenerator::system()->bounded(9000));
}

WaiterOrder cashierOrderDocument(const CashierOrderInput &input) {
    const CurrentOrder &cart = input.cart;
    const bool dining = cart.orderType == QLatin1String("Dining");
    const bool ownDelivery = cart.orderType == QLatin1String("Delivery") && !cart.isAggregatorOrder();

    WaiterOrder order;
    order.id = input.id;
    order.restaurantId = input.restaurantId;
    order.tableNumber = dining ? cart.tableNumber.value_or(0) : 0;
    order.seatNumber = dining ? cart.seatNumber.value_or(0) : 0;
    order.waiterName = input.waiterName;
    order.waiterId = QStringLiteral("cashier");
    for (const BillItem &line : input.lines) order.items.push_back(kitchenLineOf(line, input));
    order.status = OrderStatus::placed;
    order.createdAt = input.now;
    order.updatedAt = input.now;
    order.orderType = cart.orderType;
    // A delivery name wins over the customer name; an empty one falls back to it.
    if (input.delivery && !input.delivery->name.isEmpty()) {
        order.customerName = input.delivery->name;
    } else {
        order.customerName = input.customerName;
    }
    if (input.delivery) {
        order.customerPhone = nonEmpty(input.delivery->phone);
        order.deliveryAddress = nonEmpty(input.delivery->address);
    }
    // An aggregator's delivery gets neither this charge nor the codes below, and a negative flat
    // charge counts as 0.
    order.deliveryCharge = ownDelivery && input.deliveryFlatCharge > 0 ? input.deliveryFlatCharge : 0;
    if (ownDelivery) {
        // Drawn separately: the rider's code and the pickup PIN must not be guessable from each other.
        if (input.deliveryOtpRequired) order.deliveryOtp = input.drawCode();
        order.pickupPin = input.drawCode();
    }
    order.orderNumber = input.inheritNumber;
    // A dining cart with kitchen links makes a running order even when the caller did not ask for
    // one; for other order types the flag alone decides.
    order.isRunningOrder = input.runningOrder || (dining && input.cartHasKitchenLinks);
    order.parentOrderId = input.parentOrderId;
    order.channel = cart.channel;
    order.aggregatorRef = cart.aggregatorRef;
    return order;
}

}  // namespace features::cashier
