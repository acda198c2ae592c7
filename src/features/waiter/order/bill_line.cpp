#include "features/waiter/order/bill_line.h"

#include "core/region/region_config.h"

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

void applyTotals(Bill &bill, const BillTotals &totals) {
    bill.cgst = totals.cgst;
    bill.sgst = totals.sgst;
    bill.roundOff = totals.roundOff;
    bill.total = totals.total;
    bill.vatInclusive = totals.vatInclusive;
}

}  // namespace features::waiter
