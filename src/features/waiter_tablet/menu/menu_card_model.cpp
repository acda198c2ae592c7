/*
 * Derives a menu card's price text, badge, stepper and highlight from the item, its cart quantity
 * and the order type.
 */
#include "features/waiter_tablet/menu/menu_card_model.h"

#include "features/waiter_tablet/taking/tablet_format.h"

namespace features::waiter_tablet {

double menuCardPrice(const MenuItem &item, OrderType orderType) {
    if (orderType == OrderType::parcel && item.parcelPrice && *item.parcelPrice > 0) return *item.parcelPrice;
    return item.price;
}

MenuCardLook menuCardLook(const MenuItem &item, int64_t quantity, OrderType orderType, const RegionConfig &region) {
    MenuCardLook look;
    look.price = wholeAmount(region, menuCardPrice(item, orderType));
    if (quantity > 0) look.badge = QStringLiteral("%1x").arg(quantity);
    // At quantity 2, an item with variations gets the "2x" badge and the highlight but keeps ADD.
    look.stepper = quantity > 0 && !item.hasVariations();
    look.highlighted = quantity > 0;
    return look;
}

}  // namespace features::waiter_tablet
