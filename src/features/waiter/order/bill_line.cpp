#include "features/waiter/order/bill_line.h"

namespace features::waiter {

BillItem billLineOf(const WaiterOrderItem &line) {
    BillItem item;
    item.menuItemId = line.menuItemId;
    item.name = line.name;
    item.price = line.price;
    item.quantity = line.quantity;
    item.isVeg = line.isVeg;
    item.parcelQty = 1;
    item.variationName = line.variationName;
    item.addOns = line.addOns;
    item.comboComponents = line.comboComponents;
    item.note = line.note;
    item.nameAr = line.nameAr;
    return item;
}

}  // namespace features::waiter
