#pragma once

// The waiter's cart: one list of lines per tablet, kept while the waiter moves between seats,
// and the order being taken (table, seat, dining or parcel). Lines are plain values; every
// operation replaces the whole list.

#include "models/menu.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace features::waiter_tablet {

struct CartItem {
    QString menuItemId{};
    QString name{};
    double price = 0;  // the unit price when the line was made
    int64_t quantity = 1;
    bool isVeg = false;
    std::optional<QString> note{};
    std::optional<QString> imagePath{};
    std::optional<QString> variationName{};

    QString displayName() const;
    bool operator==(const CartItem &) const = default;
};
using Cart = std::vector<CartItem>;

enum class OrderType { dining, parcel };

struct OrderContext {
    int64_t tableNumber = 1;
    int64_t seatNumber = 1;
    OrderType orderType = OrderType::dining;
    bool operator==(const OrderContext &) const = default;
};

// None for a missing or blank note, else the note without surrounding white space.
std::optional<QString> normalisedNote(const std::optional<QString> &note);

// The list operations; each answers the new list (the same list when nothing matched).
namespace cart_ops {
// Merges into the item's line of that variation without a note, else appends a line at
// `price` (the item's own price when none).
Cart add(const Cart &cart, const MenuItem &item, std::optional<double> price = std::nullopt,
         const std::optional<QString> &variationName = std::nullopt);
Cart increment(const Cart &cart, const QString &menuItemId, const std::optional<QString> &note,
               const std::optional<QString> &variationName);
Cart remove(const Cart &cart, const QString &menuItemId, const std::optional<QString> &note = std::nullopt,
            const std::optional<QString> &variationName = std::nullopt);
// A note equal to another line's of the same item and variation merges the two lines.
Cart updateNote(const Cart &cart, const QString &menuItemId, const std::optional<QString> &oldNote,
                const std::optional<QString> &newNote, const std::optional<QString> &variationName);
}  // namespace cart_ops

// The line's price now: the stored price, unless the item is still on the menu and the line
// has a size or the order is a parcel, when the menu's price for that size and order type.
double cartLineUnitPrice(const CartItem &line, OrderType orderType, const std::vector<MenuItem> &menu);
// The same against a lookup made once for many lines.
double cartLineUnitPrice(const CartItem &line, OrderType orderType, const MenuItem *menuItem);

int64_t cartCount(const Cart &cart);
double cartTotal(const Cart &cart, OrderType orderType, const std::vector<MenuItem> &menu);
int64_t cartQuantityFor(const Cart &cart, const QString &menuItemId);

}  // namespace features::waiter_tablet
