#pragma once

// What a menu card shows for its item, the cart's quantity of it and the order type.

#include "features/waiter_tablet/taking/cart.h"

#include <QString>

#include <optional>

class RegionConfig;

namespace features::waiter_tablet {

struct MenuCardLook {
    QString price;                 // whole amount: the parcel price for a parcel when above 0
    std::optional<QString> badge;  // "2x" while in the cart
    bool stepper = false;          // − q + instead of ADD (items without sizes in the cart)
    bool highlighted = false;
};

MenuCardLook menuCardLook(const MenuItem &item, int64_t quantity, OrderType orderType, const RegionConfig &region);
// The card's price: a parcel's parcel price when above 0, else the item's price; sizes aside.
double menuCardPrice(const MenuItem &item, OrderType orderType);

}  // namespace features::waiter_tablet
