/*
 * Does the arithmetic and the copying for the order in progress, held as a value: sets of lines,
 * each set with a repeat count, plus seat, payment, discount and channel terms. Changes go through
 * copyWith, which returns a new order, and totals and line lists are worked out from the sets on
 * each call. The key functions give cart lines and kitchen lines the same identity, so the two can
 * be matched.
 */
#include "features/cashier/order/current_order.h"

#include "core/utils/money.h"
#include "features/waiter/order/bill_line.h"
#include "models/menu_pricing.h"
#include "models/order_status.h"
#include "models/waiter_order.h"

#include <algorithm>

namespace features::cashier {

namespace {

// Works on two levels: no change leaves the field alone, while a change that holds an empty value
// clears it.
template <typename T>
void apply(std::optional<T> &field, const Clearable<T> &change) {
    if (change) field = *change;
}

// An absent variation or note counts as empty text: item m1, variation Large, no add-ons and the
// note hot give m1|Large||hot. Price and quantity play no part in the key.
QString lineKeyFrom(const QString &menuItemId, const std::optional<QString> &variationName,
                    const std::vector<AddOn> &addOns, const std::optional<QString> &note) {
    const QChar bar(u'|');
    return menuItemId + bar + variationName.value_or(QString()) + bar + addOnNamesKey(addOns) + bar +
           note.value_or(QString());
}

// Lives for the whole run, so activeSet() can return a reference even when its index points at no
// set.
const ParcelSet &emptySet() {
    static const ParcelSet empty;
    return empty;
}

}  // namespace

ParcelSet ParcelSet::copyWith(const Changes &changes) const {
    ParcelSet next = *this;
    if (changes.items) next.items = *changes.items;
    if (changes.parcelQty) next.parcelQty = *changes.parcelQty;
    return next;
}

// Covers one copy of the set: a line at 10.0 with add-ons of 2.0 and quantity 3 gives 36.0,
// whatever parcelQty is.
double ParcelSet::subtotal() const {
    double sum = 0;
    for (const BillItem &line : items)
        sum += (line.price + line.addOnsUnitTotal()) * static_cast<double>(line.quantity);
    return sum;
}

int64_t ParcelSet::itemCount() const {
    int64_t count = 0;
    for (const BillItem &line : items) count += line.quantity;
    return count;
}

// Quantities stay per parcel and the repeat count travels on the line: 2 of an item in a set of 3
// stay 2, with parcelQty 3.
std::vector<BillItem> ParcelSet::flattenedItems() const {
    std::vector<BillItem> lines;
    lines.reserve(items.size());
    for (const BillItem &line : items) lines.push_back(line.copyWith({.parcelQty = parcelQty}));
    return lines;
}

CurrentOrder CurrentOrder::copyWith(const Changes &c) const {
    CurrentOrder next = *this;
    if (c.orderType) next.orderType = *c.orderType;
    apply(next.tableNumber, c.tableNumber);
    apply(next.seatNumber, c.seatNumber);
    if (c.parcelSets) next.parcelSets = *c.parcelSets;
    if (c.activeSetIndex) next.activeSetIndex = *c.activeSetIndex;
    apply(next.paymentMethod, c.paymentMethod);
    apply(next.discountType, c.discountType);
    if (c.discountValue) next.discountValue = *c.discountValue;
    apply(next.discountReason, c.discountReason);
    if (c.splitCash) next.splitCash = *c.splitCash;
    if (c.splitCard) next.splitCard = *c.splitCard;
    if (c.splitCredit) next.splitCredit = *c.splitCredit;
    if (c.tipAmount) next.tipAmount = *c.tipAmount;
    apply(next.channel, c.channel);
    apply(next.aggregatorRef, c.aggregatorRef);
    apply(next.loyaltyPhone, c.loyaltyPhone);
    return next;
}

// The lines, the active set and the tip are not named here, so copyWith keeps them as they are.
CurrentOrder::Changes CurrentOrder::clearedTermsAs(const QString &orderType) {
    return {.orderType = orderType,
            .tableNumber = cleared<int64_t>(),
            .seatNumber = cleared<int64_t>(),
            .paymentMethod = cleared<QString>(),
            .discountType = cleared<QString>(),
            .discountValue = 0.0,
            .discountReason = cleared<QString>(),
            .splitCash = 0.0,
            .splitCard = 0.0,
            .splitCredit = 0.0,
            .channel = cleared<QString>(),
            .aggregatorRef = cleared<QString>(),
            .loyaltyPhone = cleared<QString>()};
}

CurrentOrder CurrentOrder::fresh(const QString &orderType) {
    CurrentOrder order;
    order.orderType = orderType;
    return order;
}

// Also true for an order with no sets, since all_of holds on an empty range.
bool CurrentOrder::isEmpty() const {
    return std::all_of(parcelSets.begin(), parcelSets.end(), [](const ParcelSet &set) { return set.isEmpty(); });
}

const ParcelSet &CurrentOrder::activeSet() const {
    // The lower bound is tested before the cast, which would turn a negative index into a huge
    // one.
    if (activeSetIndex >= 0 && activeSetIndex < setCount()) return parcelSets[static_cast<std::size_t>(activeSetIndex)];
    return emptySet();
}

double CurrentOrder::subtotal() const {
    double sum = 0;
    for (const ParcelSet &set : parcelSets) sum += set.total();
    return sum;
}

int64_t CurrentOrder::itemCount() const {
    int64_t count = 0;
    // A set of 5 items repeated 2 times counts as 10.
    for (const ParcelSet &set : parcelSets) count += set.itemCount() * set.parcelQty;
    return count;
}

// Gives the lines as they stand in their sets, with no trace of the set's repeat count added.
std::vector<BillItem> CurrentOrder::allItems() const {
    std::vector<BillItem> lines;
    for (const ParcelSet &set : parcelSets) lines.insert(lines.end(), set.items.begin(), set.items.end());
    return lines;
}

std::vector<BillItem> CurrentOrder::allFlattenedItems() const {
    std::vector<BillItem> lines;
    for (const ParcelSet &set : parcelSets) {
        for (const BillItem &line : set.items) lines.push_back(line.copyWith({.parcelQty = set.parcelQty}));
    }
    return lines;
}

// Multiplies the repeat count into the quantity: 2 of an item in a set of 3 become 6. parcelQty
// then has to be 1, or the repeat would count twice wherever the two are multiplied.
std::vector<BillItem> CurrentOrder::foldedItems() const {
    std::vector<BillItem> lines;
    for (const ParcelSet &set : parcelSets) {
        for (const BillItem &line : set.items)
            lines.push_back(line.copyWith({.quantity = line.quantity * set.parcelQty, .parcelQty = 1}));
    }
    return lines;
}

QString CurrentOrder::seatKey() const {
    if (!tableNumber || !seatNumber) return QString();
    return seatKeyOf(*tableNumber, *seatNumber);
}

bool CurrentOrder::usesParcelPricing() const {
    return orderType == QLatin1String("Parcel") || orderType == QLatin1String("Delivery");
}

bool CurrentOrder::isAggregatorOrder() const {
    return orderType == QLatin1String("Delivery") && OrderChannel::isAggregator(channel);
}

std::optional<QString> CurrentOrder::forcedPaymentMethod() const {
    if (!isAggregatorOrder()) return std::nullopt;
    return OrderChannel::settlementMethod(*channel);
}

// Only a delivery through an aggregator needs a reference, and one of white space alone does not
// count.
bool CurrentOrder::aggregatorReady() const {
    if (!isAggregatorOrder()) return true;
    return !aggregatorRef.value_or(QString()).trimmed().isEmpty();
}

double CurrentOrder::unitPriceFor(const MenuItem &item, const std::optional<QString> &variationName,
                                  std::optional<double> variationPrice) const {
    return resolvePrice(item, usesParcelPricing(), variationName, channel, variationPrice);
}

std::vector<AddOn> CurrentOrder::resolveAddOnsFor(const MenuItem &item, const std::vector<AddOn> &chosen) const {
    std::vector<AddOn> resolved;
    resolved.reserve(chosen.size());
    for (const AddOn &pick : chosen) {
        // The menu item's own add-on with the same id supplies the name and price; the chosen one
        // stands in when the item does not offer it. The price is then worked out for this order's
        // channel and type.
        auto offered = std::find_if(item.addOns.begin(), item.addOns.end(),
                                    [&](const AddOn &addOn) { return addOn.id == pick.id; });
        const AddOn &source = offered != item.addOns.end() ? *offered : pick;
        resolved.push_back(AddOn{source.id, source.name, priceForChannel(source, channel, usesParcelPricing())});
    }
    return resolved;
}

double CurrentOrder::discountAmountFor(double subtotal) const {
    if (!discountType || subtotal <= 0) return 0;
    const double amount =
        *discountType == QLatin1String("percent") ? percentDiscountOf(discountValue, subtotal) : discountValue;
    // A fixed discount of 50 on a subtotal of 30 gives 30, and a negative one gives 0. The early
    // return above keeps the upper bound positive, as clamp needs its bounds in order.
    return std::clamp(amount, 0.0, subtotal);
}

// ActiveOrdersNotifier::getOccupiedSeats takes this form apart again, so the two must change
// together.
QString seatKeyOf(int64_t table, int64_t seat) {
    return QStringLiteral("T%1-S%2").arg(table).arg(seat);
}

QString addOnNamesKey(const std::vector<AddOn> &addOns) {
    if (addOns.empty()) return QString();
    QStringList names;
    names.reserve(static_cast<qsizetype>(addOns.size()));
    for (const AddOn &addOn : addOns) names << addOn.name;
    // Sorting makes the key independent of the order of picking: Cheese then Bacon and Bacon then
    // Cheese both give Bacon|Cheese.
    std::sort(names.begin(), names.end());  // QString's < compares code units, case-sensitively
    return names.join(u'|');
}

QString lineKeyOf(const BillItem &line) {
    return lineKeyFrom(line.menuItemId, line.variationName, line.addOns, line.note);
}

QString waiterLineKeyOf(const WaiterOrderItem &line) {
    return lineKeyFrom(line.menuItemId, line.variationName, line.addOns, line.note);
}

// Rounds to hundredths: 10 percent of 12.34 is 123.4 hundredths, which becomes 123 and returns
// 1.23.
double percentDiscountOf(double percent, double subtotal) {
    // Rounded on the double as computed, never through its decimal form.
    return static_cast<double>(money::roundBinary(percent * subtotal / 100 * 100)) / 100;
}

// Folds lines with equal keys into one, in the order the keys first appear. The hash holds
// positions and not pointers, because the vector may move its elements as it grows.
std::vector<BillItem> mergedKitchenLines(const std::vector<const WaiterOrderItem *> &lines, KitchenSent *sent) {
    std::vector<BillItem> merged;
    QHash<QString, std::size_t> indexOfKey;
    for (const WaiterOrderItem *line : lines) {
        const QString key = waiterLineKeyOf(*line);
        auto found = indexOfKey.constFind(key);
        if (found == indexOfKey.constEnd()) {
            indexOfKey.insert(key, merged.size());
            merged.push_back(waiter::billLineOf(*line));
        } else {
            // Only the quantity is added; the price and other fields stay those of the first line
            // with this key.
            merged[*found].quantity += line->quantity;
        }
        // Adds to what the map already holds, so the caller passes an empty one to get the counts
        // of these lines alone, or null to get none.
        if (sent) (*sent)[key] += line->quantity;
    }
    return merged;
}

}  // namespace features::cashier
