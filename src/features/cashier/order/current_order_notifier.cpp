/*
 * Edits the cashier's cart by copying the current order, changing the copy and storing it with
 * setState. Line edits ask the billing lock or the kitchen quantities in the side record whether
 * the change may happen, find the line by its key in the active set and pass a new list to
 * replaceActiveSet. removeItem, deleteItem and removeParcelSet then run syncLoyaltyDiscount,
 * because a loyalty discount can be worth the price of a line in the cart. The resets meet in
 * endOrder, which replaces both the side record and the cart.
 */
#include "features/cashier/order/current_order_notifier.h"

#include "features/cashier/order/cashier_providers.h"
#include "features/settings/settings_notifier.h"
#include "models/menu.h"

#include <algorithm>

namespace features::cashier {

CurrentOrderNotifier::CurrentOrderNotifier(state::Ref ref) : StateNotifier(CurrentOrder()), ref_(std::move(ref)) {}

// ---- locks -----------------------------------------------------------------------------------

bool CurrentOrderNotifier::isLockedForBilling() const {
    // A line added while the bill is minted would be lost when the cart is reset after it.
    if (peek(cashierMintingProvider)) return true;
    if (peek(orderSideProvider).parcelOrderId) return false;
    return peek(orderSideProvider).kotFired.has_value() || peek(orderSideProvider).settlingPendingBill.has_value();
}

// The map is looked up by line key alone, so the same dish in two sets sees the same figure; a key
// the kitchen does not hold counts as 0.
int64_t CurrentOrderNotifier::kitchenSentFor(const BillItem &line) const {
    return peek(orderSideProvider).kitchenSent.value(lineKeyOf(line), 0);
}

bool CurrentOrderNotifier::isLineInKitchen(const BillItem &line) const {
    return kitchenSentFor(line) > 0;
}

// Matching by key and not by whole-line equality lets a caller pass a copy whose quantity is out
// of date. An active index out of range makes activeSet() empty, so the result is -1 and callers
// stop before replaceActiveSet.
int64_t CurrentOrderNotifier::findLine(const BillItem &line) const {
    const QString key = lineKeyOf(line);
    const auto &items = state().activeSet().items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (lineKeyOf(items[i]) == key) return static_cast<int64_t>(i);
    }
    return -1;
}

// Requires activeSetIndex to be in range, since the set is indexed without a check; callers prove
// it with their own test or a findLine result of 0 or more. Without a parcelQty the set keeps its
// multiplier.
void CurrentOrderNotifier::replaceActiveSet(std::vector<BillItem> items, std::optional<int64_t> parcelQty) {
    const CurrentOrder &cart = state();
    std::vector<ParcelSet> sets = cart.parcelSets;
    auto &set = sets[static_cast<std::size_t>(cart.activeSetIndex)];
    set = set.copyWith({.items = std::move(items), .parcelQty = parcelQty});
    setState(cart.copyWith({.parcelSets = std::move(sets)}));
}

// ---- lines -----------------------------------------------------------------------------------

void CurrentOrderNotifier::addItemWithQty(const MenuItem &item, int64_t quantity, int64_t parcelQty,
                                          QStringList comboComponents, const AddItemOptions &options) {
    if (isLockedForBilling() || quantity <= 0) return;
    const CurrentOrder &cart = state();
    // activeSet() would answer a bad index with a substitute empty set, but replaceActiveSet
    // indexes the real sets, so the range has to be settled here.
    if (cart.activeSetIndex < 0 || cart.activeSetIndex >= cart.setCount()) return;
    const double price = cart.unitPriceFor(item, options.variationName, options.variationPrice);
    std::vector<AddOn> addOns = cart.resolveAddOnsFor(item, options.addOns);
    std::optional<QString> note;
    // Trimming comes before the comparison below, so " no onion " joins a line noted "no onion",
    // and a blank note counts as none.
    if (options.note && !options.note->trimmed().isEmpty()) note = options.note->trimmed();

    // The key is built from the resolved add-ons, the form in which lines are stored, and before
    // they are moved into a new line.
    const QString addOnKey = addOnNamesKey(addOns);
    std::vector<BillItem> items = cart.activeSet().items;
    // The raw variation name is compared here: none and "" differ, although both key alike.
    auto same = std::find_if(items.begin(), items.end(), [&](const BillItem &line) {
        return line.menuItemId == item.id && line.variationName == options.variationName && line.note == note &&
               addOnNamesKey(line.addOns) == addOnKey;
    });
    // A match only gains quantity: 2 in the cart plus 3 added gives 5 at the price already on the
    // line, and the price worked out above goes unused.
    if (same == items.end()) {
        BillItem line;
        line.menuItemId = item.id;
        line.name = item.name;
        line.isVeg = item.isVeg;
        line.nameAr = item.nameAr;
        line.price = price;
        line.quantity = quantity;
        line.variationName = options.variationName;
        line.parcelQty = 1;
        line.note = note;
        line.addOns = std::move(addOns);
        line.comboComponents = std::move(comboComponents);
        items.push_back(std::move(line));
    } else {
        *same = same->copyWith({.quantity = same->quantity + quantity});
    }
    // A parcelQty of 1 or less is passed as "no change", so adding a dish to a set sold 3 times
    // leaves it at 3.
    replaceActiveSet(std::move(items), parcelQty > 1 ? std::optional<int64_t>(parcelQty) : std::nullopt);
    autosaveDining();
}

void CurrentOrderNotifier::updateQuantity(const BillItem &line, int64_t quantity) {
    if (isLockedForBilling()) return;
    const int64_t sent = kitchenSentFor(line);
    // `quantity` is the new total, not a step. With 3 units in the kitchen, 2 is refused while 3
    // or 5 goes on; a line with sent units therefore never reaches the deletion below.
    if (sent >= 1 && quantity < sent) return;
    if (quantity <= 0) {
        deleteItem(line);
        return;
    }
    const int64_t at = findLine(line);
    if (at < 0) return;
    std::vector<BillItem> items = state().activeSet().items;
    items[static_cast<std::size_t>(at)] = items[static_cast<std::size_t>(at)].copyWith({.quantity = quantity});
    replaceActiveSet(std::move(items));
    autosaveDining();
}

void CurrentOrderNotifier::removeItem(const BillItem &line) {
    // One sent unit is enough to refuse here, however many more the line holds; lowering such a
    // line down to its sent quantity goes through updateQuantity.
    if (isLockedForBilling() || isLineInKitchen(line)) return;
    const int64_t at = findLine(line);
    if (at < 0) return;
    std::vector<BillItem> items = state().activeSet().items;
    auto it = items.begin() + at;
    // Taking a unit from a line of 1 erases it, so no line is left at quantity 0.
    if (it->quantity < 2) {
        items.erase(it);
    } else {
        *it = it->copyWith({.quantity = it->quantity - 1});
    }
    replaceActiveSet(std::move(items));
    // Must follow replaceActiveSet, because it reads the stored cart to see whether the reward
    // line is still there.
    syncLoyaltyDiscount();
    autosaveDining();
}

void CurrentOrderNotifier::deleteItem(const BillItem &line) {
    if (isLockedForBilling() || isLineInKitchen(line)) return;
    const int64_t at = findLine(line);
    if (at < 0) return;
    std::vector<BillItem> items = state().activeSet().items;
    items.erase(items.begin() + at);
    replaceActiveSet(std::move(items));
    syncLoyaltyDiscount();
    autosaveDining();
}

bool CurrentOrderNotifier::updateNote(const BillItem &line, const std::optional<QString> &note) {
    // The note is part of the line key, so a changed note would cut the line off from the quantity
    // the kitchen holds under the old key.
    if (kitchenSentFor(line) >= 1) return false;
    const int64_t at = findLine(line);
    if (at < 0) return false;
    std::optional<QString> trimmed;
    if (note && !note->trimmed().isEmpty()) trimmed = note->trimmed();
    std::vector<BillItem> items = state().activeSet().items;
    const BillItem edited = items[static_cast<std::size_t>(at)].copyWith({.note = Clearable<QString>(trimmed)});
    const QString newKey = lineKeyOf(edited);
    // A new note can give the line the same key as another one. The scan runs over the unedited
    // list, so finding `at` itself means the key did not change.
    int64_t twin = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (lineKeyOf(items[i]) == newKey) {
            twin = static_cast<int64_t>(i);
            break;
        }
    }
    if (twin < 0 || twin == at) {
        items[static_cast<std::size_t>(at)] = edited;
    } else {
        // With 2 plain units at index 0 and 1 "spicy" unit at index 1, noting the first "spicy"
        // makes index 1 hold 3 and erases index 0. The quantity is written before the erase, which
        // may shift the line that `other` refers to.
        auto &other = items[static_cast<std::size_t>(twin)];
        other = other.copyWith({.quantity = other.quantity + edited.quantity});
        items.erase(items.begin() + at);
    }
    replaceActiveSet(std::move(items));
    autosaveDining();
    return true;
}

// ---- sets ------------------------------------------------------------------------------------

void CurrentOrderNotifier::setParcelQtyForSet(int64_t index, int64_t parcelQty) {
    if (isLockedForBilling()) return;
    const CurrentOrder &cart = state();
    if (index < 0 || index >= cart.setCount()) return;  // an index outside the sets changes nothing
    std::vector<ParcelSet> sets = cart.parcelSets;
    auto &set = sets[static_cast<std::size_t>(index)];
    // The multiplier is held within 1 to 99: 0 becomes 1 and 150 becomes 99.
    set = set.copyWith({.parcelQty = std::clamp<int64_t>(parcelQty, 1, 99)});
    setState(cart.copyWith({.parcelSets = std::move(sets)}));
}

void CurrentOrderNotifier::addParcelSet() {
    if (isLockedForBilling()) return;
    const CurrentOrder &cart = state();
    std::vector<ParcelSet> sets = cart.parcelSets;
    sets.emplace_back();
    // `cart` still has the old sets, so its count is the index of the set just appended: with 2
    // sets, the new one is index 2 and becomes active.
    setState(cart.copyWith({.parcelSets = std::move(sets), .activeSetIndex = cart.setCount()}));
}

void CurrentOrderNotifier::setActiveSet(int64_t index) {
    const CurrentOrder &cart = state();
    // The billing lock is not asked, as this changes which set is active and leaves the lines
    // alone. The range check keeps activeSetIndex valid for replaceActiveSet.
    if (index < 0 || index >= cart.setCount()) return;
    setState(cart.copyWith({.activeSetIndex = index}));
}

void CurrentOrderNotifier::removeParcelSet(int64_t index) {
    if (isLockedForBilling()) return;
    const CurrentOrder &cart = state();
    // The last remaining set cannot be removed, which keeps parcelSets from becoming empty.
    if (cart.setCount() <= 1 || index < 0 || index >= cart.setCount()) return;
    std::vector<ParcelSet> sets = cart.parcelSets;
    sets.erase(sets.begin() + index);
    const auto count = static_cast<int64_t>(sets.size());
    // The set that slides into the gap becomes active, or the new last one. Of 3 sets, removing
    // index 1 selects 1 (formerly 2); removing index 2 also selects 1.
    const int64_t active = index < count ? index : count - 1;
    setState(cart.copyWith({.parcelSets = std::move(sets), .activeSetIndex = active}));
    syncLoyaltyDiscount();
}

// ---- discount, payment, tip ------------------------------------------------------------------

void CurrentOrderNotifier::setDiscount(const QString &reason, const QString &type, double value) {
    // A blank reason is stored as none, which keeps the rule that discountReason is never blank.
    // The value is stored as given; discountAmountFor limits the resulting amount.
    const QString trimmed = reason.trimmed();
    setState(
        state().copyWith({.discountType = Clearable<QString>(type),
                          .discountValue = value,
                          .discountReason = trimmed.isEmpty() ? cleared<QString>() : Clearable<QString>(trimmed)}));
}

void CurrentOrderNotifier::clearDiscount() {
    setState(state().copyWith(
        {.discountType = cleared<QString>(), .discountValue = 0.0, .discountReason = cleared<QString>()}));
}

void CurrentOrderNotifier::setPaymentMethod(const QString &method) {
    const bool card = method == QLatin1String("Card");
    const bool split = method == QLatin1String("Split");
    // A card brand has meaning only where a card may be part of the payment, so other methods drop
    // it.
    if (!card && !split) setOrderSide(side(orderSideProvider), &OrderSide::cardBrand, std::nullopt);
    // Choosing "Split" keeps the parts already entered; the other methods zero them below so that
    // no old split stays in the cart.
    if (split) {
        setState(state().copyWith({.paymentMethod = Clearable<QString>(method)}));
        return;
    }
    setState(state().copyWith(
        {.paymentMethod = Clearable<QString>(method), .splitCash = 0.0, .splitCard = 0.0, .splitCredit = 0.0}));
}

// Selects "Split" along with its parts, so setPaymentMethod need not be called first. Negative
// parts become 0; the sum is not compared with the order total here.
void CurrentOrderNotifier::setSplitPayment(double cash, double card, double credit) {
    setState(state().copyWith({.paymentMethod = Clearable<QString>(QStringLiteral("Split")),
                               .splitCash = std::max(cash, 0.0),
                               .splitCard = std::max(card, 0.0),
                               .splitCredit = std::max(credit, 0.0)}));
}

void CurrentOrderNotifier::setTip(double tip) {
    setState(state().copyWith({.tipAmount = std::max(tip, 0.0)}));
}

// ---- reset -----------------------------------------------------------------------------------

void CurrentOrderNotifier::clearOrderLinks() {
    // The links and the sent quantities are dropped in one replacement. Working on a copy of the
    // side record preserves its other fields.
    OrderSide next = peek(orderSideProvider);
    next.linkedWaiterOrders = QStringList();
    next.kitchenSent = KitchenSent();
    side(orderSideProvider).setState(std::move(next));
}

void CurrentOrderNotifier::endOrder(OrderSide next) {
    // The seat key must be read before the cart is replaced, since a new cart has no table or
    // seat. An empty key means there are no parked lines to clear.
    const QString seat = state().seatKey();
    if (!seat.isEmpty()) ref_.notifier(activeOrdersProvider).clearSeat(seat);
    side(orderSideProvider).setState(std::move(next));
    setState(CurrentOrder());
}

void CurrentOrderNotifier::clear() {
    OrderSide next = peek(orderSideProvider).keptForNextSeat();
    // keptForNextSeat carries the parcel draft over, so it is dropped from the copy before
    // endOrder stores that.
    next.parcelDraft.reset();
    endOrder(std::move(next));
}

void CurrentOrderNotifier::clearActiveSeat() {
    endOrder(peek(orderSideProvider).keptForNextSeat());
}

void CurrentOrderNotifier::clearAfterBill() {
    endOrder(peek(orderSideProvider).keptAfterBill());
}

// ---- loyalty ---------------------------------------------------------------------------------

double CurrentOrderNotifier::rewardValue() const {
    const auto &settings = peek(settingsProvider);
    // Settings that are not there give 0, which the loyalty code treats as "no money reward" and
    // goes on to look for a reward item.
    return settings ? settings->loyaltyRewardValue : 0;
}

QString CurrentOrderNotifier::rewardItemId() const {
    const auto &settings = peek(settingsProvider);
    return settings ? settings->loyaltyRewardItemId.value_or(QString()) : QString();
}

int64_t CurrentOrderNotifier::rewardLineIndex(const std::vector<BillItem> &lines, const QString &rewardItemId) {
    if (rewardItemId.isEmpty()) return -1;
    // Remembers the first line of the item in case no plain one turns up. For lines [item with
    // add-on, other dish, plain item] the result is 2; without the last line it is 0.
    int64_t first = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const BillItem &line = lines[i];
        if (line.menuItemId != rewardItemId) continue;
        const bool plain = line.variationName.value_or(QString()).isEmpty() && line.addOns.empty() &&
                           line.note.value_or(QString()).isEmpty();
        if (plain) return static_cast<int64_t>(i);
        if (first < 0) first = static_cast<int64_t>(i);
    }
    return first;
}

// Keeps a loyalty discount's value in step with its source and leaves other discount types alone.
// A money reward above 0 wins; otherwise the value is the price of the reward line in the first
// set that has one, and without such a line the discount is cleared.
void CurrentOrderNotifier::syncLoyaltyDiscount() {
    const CurrentOrder &cart = state();
    if (cart.discountType != QStringLiteral("loyalty")) return;
    const double money = rewardValue();
    if (money > 0) {
        // The tolerance avoids replacing the cart over rounding noise: a stored 10.0 against
        // 10.0005 stays, against 10.5 it is updated.
        if (std::abs(cart.discountValue - money) > 0.001) setState(cart.copyWith({.discountValue = money}));
        return;
    }
    const QString itemId = rewardItemId();
    for (const ParcelSet &set : cart.parcelSets) {
        const int64_t at = rewardLineIndex(set.items, itemId);
        if (at < 0) continue;
        // This is the price of one unit, without add-ons, quantity or the set's multiplier.
        const double price = set.items[static_cast<std::size_t>(at)].price;
        if (std::abs(price - cart.discountValue) > 0.001) setState(cart.copyWith({.discountValue = price}));
        return;
    }
    clearDiscount();
}

void CurrentOrderNotifier::cancelLoyaltyReward() {
    const CurrentOrder &cart = state();
    // Only an item reward put a dish in question; for a money reward, or a discount of another
    // type, clearing the discount is enough.
    if (cart.discountType != QStringLiteral("loyalty") || rewardValue() > 0) {
        clearDiscount();
        return;
    }
    const QString itemId = rewardItemId();
    std::vector<ParcelSet> sets = cart.parcelSets;
    // Searches the sets from the first, whichever is active, and stops after taking one unit from
    // one line, so further units of the dish stay in the cart as ordinary ones.
    for (ParcelSet &set : sets) {
        const int64_t at = rewardLineIndex(set.items, itemId);
        if (at < 0) continue;
        std::vector<BillItem> items = set.items;
        auto it = items.begin() + at;
        if (it->quantity <= 1) {
            items.erase(it);
        } else {
            *it = it->copyWith({.quantity = it->quantity - 1});
        }
        set = set.copyWith({.items = std::move(items)});
        break;
    }
    // Lines and discount change in a single setState, so no cart is published with the unit gone
    // and its discount still applied.
    setState(cart.copyWith({.parcelSets = std::move(sets),
                            .discountType = cleared<QString>(),
                            .discountValue = 0.0,
                            .discountReason = cleared<QString>()}));
    autosaveDining();
}

void CurrentOrderNotifier::attachLoyaltyCustomer(const std::optional<QString> &phone) {
    // A missing or blank phone detaches the customer.
    const QString trimmed = phone.value_or(QString()).trimmed();
    setState(state().copyWith({.loyaltyPhone = trimmed.isEmpty() ? cleared<QString>() : Clearable<QString>(trimmed)}));
}

}  // namespace features::cashier
