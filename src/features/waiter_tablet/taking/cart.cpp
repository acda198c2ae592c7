/*
 * Works on the waiter's cart as plain values: each list operation finds the line it concerns and
 * returns a changed copy, so the caller's list stays as it was. The item id, the variation and the
 * normalised note together identify a line, and adding, counting up or down and editing a note all
 * rest on that identity. Pricing takes the same lines with a menu and an order type, looks the
 * item up by id and settles a unit price, which the total multiplies by the quantity. Nothing is
 * kept between calls.
 */
#include "features/waiter_tablet/taking/cart.h"

#include "models/menu_pricing.h"

#include <QHash>

namespace features::waiter_tablet {

// An empty variation name counts as none here, so the name does not end in a bare dash.
QString CartItem::displayName() const {
    if (variationName && !variationName->isEmpty()) return name + QStringLiteral(" - ") + *variationName;
    return name;
}

std::optional<QString> normalisedNote(const std::optional<QString> &note) {
    if (!note) return std::nullopt;
    const QString trimmed = note->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

namespace {

// The first line of the item with exactly this variation and this note (normalised).
int findLine(const Cart &cart, const QString &menuItemId, const std::optional<QString> &variationName,
             const std::optional<QString> &note) {
    // Notes are normalised on both sides, so " no onion " finds the line noted "no onion".
    // Variations are compared exactly, so an empty string does not match a line that has none.
    const std::optional<QString> wanted = normalisedNote(note);
    for (std::size_t i = 0; i < cart.size(); ++i) {
        const CartItem &line = cart[i];
        if (line.menuItemId == menuItemId && line.variationName == variationName &&
            normalisedNote(line.note) == wanted)
            return int(i);
    }
    return -1;
}

}  // namespace

namespace cart_ops {

Cart add(const Cart &cart, const MenuItem &item, std::optional<double> price,
         const std::optional<QString> &variationName) {
    // findLine compares variations exactly, so the name is trimmed before both the search and the
    // storing: " Large " added twice gives one "Large" line with quantity 2.
    std::optional<QString> variation;
    if (variationName && !variationName->trimmed().isEmpty()) variation = variationName->trimmed();
    Cart next = cart;
    // A line with a note is passed over, so adding the same dish again starts a plain line beside
    // it. A merge raises only the quantity: the line keeps its first price and `price` goes
    // unused.
    const int at = findLine(cart, item.id, variation, std::nullopt);
    if (at >= 0) {
        ++next[std::size_t(at)].quantity;
        return next;
    }
    CartItem line;
    line.menuItemId = item.id;
    line.name = item.name;
    line.price = price.value_or(item.price);
    line.quantity = 1;
    line.isVeg = item.isVeg;
    line.imagePath = item.imagePath;
    line.variationName = variation;
    next.push_back(std::move(line));
    return next;
}

Cart increment(const Cart &cart, const QString &menuItemId, const std::optional<QString> &note,
               const std::optional<QString> &variationName) {
    const int at = findLine(cart, menuItemId, variationName, note);
    if (at < 0) return cart;
    Cart next = cart;
    ++next[std::size_t(at)].quantity;
    return next;
}

Cart remove(const Cart &cart, const QString &menuItemId, const std::optional<QString> &note,
            const std::optional<QString> &variationName) {
    const int at = findLine(cart, menuItemId, variationName, note);
    if (at < 0) return cart;
    Cart next = cart;
    // Removing the last one takes the line away instead of leaving it at 0: a quantity of 2
    // becomes 1, and the next call erases the line.
    if (next[std::size_t(at)].quantity > 1) {
        --next[std::size_t(at)].quantity;
    } else {
        next.erase(next.begin() + at);
    }
    return next;
}

Cart updateNote(const Cart &cart, const QString &menuItemId, const std::optional<QString> &oldNote,
                const std::optional<QString> &newNote, const std::optional<QString> &variationName) {
    const std::optional<QString> from = normalisedNote(oldNote);
    const std::optional<QString> to = normalisedNote(newNote);
    // This also keeps l and m apart below: with equal notes both searches would find one line,
    // which would be doubled and then erased.
    if (from == to) return cart;
    const int l = findLine(cart, menuItemId, variationName, from);
    if (l < 0) return cart;
    const int m = findLine(cart, menuItemId, variationName, to);
    Cart next = cart;
    if (m < 0) {
        next[std::size_t(l)].note = to;
        return next;
    }
    next[std::size_t(m)].quantity += next[std::size_t(l)].quantity;
    next.erase(next.begin() + l);
    return next;
}

}  // namespace cart_ops

double cartLineUnitPrice(const CartItem &line, OrderType orderType, const MenuItem *menuItem) {
    if (!menuItem) return line.price;
    const bool parcel = orderType == OrderType::parcel;
    // A dining line without a variation keeps its stored price, so a price given to add() outlasts
    // a later menu change.
    if (!line.variationName && !parcel) return line.price;
    return resolvePrice(*menuItem, parcel, line.variationName, std::nullopt, line.price);
}

namespace {
// The pointers lead into `menu`, so the map is valid only while that vector lives and does not
// reallocate.
QHash<QString, const MenuItem *> byId(const std::vector<MenuItem> &menu) {
    QHash<QString, const MenuItem *> map;
    map.reserve(qsizetype(menu.size()));
    for (const MenuItem &item : menu) map.insert(item.id, &item);  // a later item of the same id wins
    return map;
}
}  // namespace

double cartLineUnitPrice(const CartItem &line, OrderType orderType, const std::vector<MenuItem> &menu) {
    return cartLineUnitPrice(line, orderType, byId(menu).value(line.menuItemId, nullptr));
}

int64_t cartCount(const Cart &cart) {
    int64_t count = 0;
    for (const CartItem &line : cart) count += line.quantity;
    return count;
}

// One map serves the whole sum instead of one per line. An id no longer on the menu looks up as
// null and falls back to the stored price: 2 at 50 and 1 at 30 give 130.
double cartTotal(const Cart &cart, OrderType orderType, const std::vector<MenuItem> &menu) {
    const auto lookup = byId(menu);
    double total = 0.0;
    for (const CartItem &line : cart)
        total += cartLineUnitPrice(line, orderType, lookup.value(line.menuItemId, nullptr)) * double(line.quantity);
    return total;
}

int64_t cartQuantityFor(const Cart &cart, const QString &menuItemId) {
    int64_t quantity = 0;
    for (const CartItem &line : cart)
        if (line.menuItemId == menuItemId) quantity += line.quantity;
    return quantity;
}

}  // namespace features::waiter_tablet
