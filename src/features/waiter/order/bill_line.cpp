/*
 * Turns waiter orders into bills by copying fields. deliveryBillOf() converts each line with
 * billLineOf() and lets applyTotals() fill in taxes and total. The amounts in `totals` are taken
 * as given and not checked against the lines, so the caller must compute them from the same order.
 */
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
    // One for the whole line, whatever its quantity.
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

Bill deliveryBillOf(const WaiterOrder &order, const BillTotals &totals) {
    Bill bill;
    bill.dateTime = order.createdAt;
    bill.orderType = QStringLiteral("Delivery");
    for (const WaiterOrderItem &line : order.items) bill.items.push_back(billLineOf(line));
    bill.subtotal = order.subtotal();
    applyTotals(bill, totals);
    bill.channel = order.channel;
    // The order's own partner reference wins; the channel's order id stands in when there is none.
    bill.aggregatorRef = order.aggregatorRef ? order.aggregatorRef : order.channelOrderId;
    bill.deliveryCharge = order.deliveryCharge;
    bill.deliveryAddress = order.deliveryAddress;
    bill.customerPhone = order.customerPhone;
    bill.deliveryOtp = order.deliveryOtp;
    // A missing name and one of blanks both end up empty here, which leaves customerName unset.
    const QString customer = order.customerName.value_or(QString()).trimmed();
    if (!customer.isEmpty()) bill.customerName = customer;
    return bill;
}

}  // namespace features::waiter
