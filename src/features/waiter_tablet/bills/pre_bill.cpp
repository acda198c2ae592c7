/*
 * Turns the orders of one seat into merged receipt lines, totals and a printable bill that has not
 * been numbered. aggregateLines() comes first, preBillTotals() works on its lines, and
 * buildPreBill() runs both to fill a bill. The functions keep no state and take settings, zone and
 * time as arguments, so the same input gives the same result on the card and on paper.
 */
#include "features/waiter_tablet/bills/pre_bill.h"

#include "core/billing/bill_totals.h"
#include "core/billing/counter_series.h"
#include "features/cashier/order/current_order.h"
#include "features/waiter/order/bill_line.h"
#include "features/waiter_tablet/taking/order_details_model.h"
#include "models/restaurant_settings.h"

#include <QSet>

#include <algorithm>

namespace features::waiter_tablet {

std::vector<BillReceiptLine> aggregateLines(const std::vector<WaiterOrder> &orders) {
    // The pointers refer to items inside the caller's orders, which outlive this call, so no item
    // is copied before the merge.
    std::vector<const WaiterOrderItem *> rounds;
    for (const WaiterOrder &order : orders)
        for (const WaiterOrderItem &item : order.items) rounds.push_back(&item);
    std::vector<BillReceiptLine> lines;
    for (const BillItem &merged : cashier::mergedKitchenLines(rounds)) {
        QStringList addOnNames;
        double addOnPrices = 0;
        for (const AddOn &addOn : merged.addOns) {
            addOnNames.push_back(addOn.name);
            addOnPrices += addOn.price;
        }
        // Sorting makes the name independent of the order in which add-ons were picked. A Burger
        // in size Large at 200 with Cheese 30 and Bacon 20 becomes "Burger - Large +Bacon, Cheese"
        // at 250.
        std::sort(addOnNames.begin(), addOnNames.end());
        BillReceiptLine line;
        line.menuItemId = merged.menuItemId;
        line.displayName = merged.name;
        if (merged.variationName && !merged.variationName->isEmpty())
            line.displayName += QStringLiteral(" - ") + *merged.variationName;
        if (!addOnNames.isEmpty()) line.displayName += QStringLiteral(" +") + addOnNames.join(QStringLiteral(", "));
        line.unitPrice = merged.price + addOnPrices;
        line.quantity = merged.quantity;
        line.isVeg = merged.isVeg;
        lines.push_back(std::move(line));
    }
    return lines;
}

PreBillTotals preBillTotals(const std::vector<BillReceiptLine> &lines, int64_t table, const std::optional<Zone> &zone,
                            const RestaurantSettings &settings) {
    PreBillTotals t;
    // Two at 120 and one at 60 give a subtotal of 300. The zone charge is taken on that sum,
    // before the tax totals, which need both figures.
    for (const BillReceiptLine &line : lines) t.subtotal += line.unitPrice * double(line.quantity);
    if (table >= 1 && zone) t.zoneCharge = zone->chargeOn(t.subtotal);
    // The cast assigns only the BillTotals part, so the subtotal and zone charge set above stay in
    // place.
    static_cast<BillTotals &>(t) =
        billing::billTotalsFor(settings, {.subtotal = t.subtotal, .zoneCharge = t.zoneCharge});
    return t;
}

QString previewSequentialBillNumber(const RestaurantSettings &settings) {
    const CounterSeries series = CounterSeries::active(settings);
    int64_t next = series.readCounter(settings) + 1;
    // Only the primary series is held between 1 and 9999; the others may grow past four digits.
    if (series.isPrimary) next = std::clamp<int64_t>(next, 1, 9999);
    // Four digits is a minimum width: 42 becomes 0042, while 12346 keeps its five digits.
    return QStringLiteral("#%1%2").arg(series.marker).arg(next, 4, 10, QLatin1Char('0'));
}

QString receiptWaiterName(const std::vector<WaiterOrder> &orders) {
    if (orders.empty()) return QStringLiteral("Waiter");
    // The dash is what waiterFirstName() gives when it has no name to show, so it is replaced by
    // the plain word.
    const QString first = waiterFirstName(orders.front().waiterName);
    return first == QStringLiteral("—") ? QStringLiteral("Waiter") : first;
}

QString receiptOrderLabel(const std::vector<WaiterOrder> &orders) {
    QStringList numbers;
    QSet<QString> seen;
    for (const WaiterOrder &order : orders) {
        const QString number = order.displayOrderNumber().trimmed();
        if (number.isEmpty() || seen.contains(number)) continue;
        seen.insert(number);
        numbers.push_back(number);
    }
    // The numbers are sorted as text, not by value.
    std::sort(numbers.begin(), numbers.end());
    return numbers.join(QStringLiteral(", "));
}

// The first order alone decides between Parcel and Dining, and with no orders the bill counts as
// Dining. An empty list still gives a bill, with no items and an id made from the time.
Bill buildPreBill(const std::vector<WaiterOrder> &orders, int64_t table, int64_t seat, const std::optional<Zone> &zone,
                  const RestaurantSettings &settings, const DateTime &now) {
    Bill bill;
    bill.id = orders.empty() ? QStringLiteral("WO-%1").arg(now.millisecondsSinceEpoch()) : orders.front().id;
    bill.billNumber = QString();
    bill.dateTime = now;
    bill.orderType = !orders.empty() && orders.front().tableNumber == 0 ? QStringLiteral("Parcel")
                                                                       : QStringLiteral("Dining");
    const std::vector<BillReceiptLine> lines = aggregateLines(orders);
    for (const BillReceiptLine &line : lines) {
        BillItem item;
        item.menuItemId = line.menuItemId;
        // The size and add-ons are already part of this name, and their prices part of the price
        // below. Filling the item's add-ons as well would state them twice.
        item.name = line.displayName;
        item.price = line.unitPrice;
        item.quantity = line.quantity;
        item.isVeg = line.isVeg;
        item.parcelQty = 1;
        bill.items.push_back(std::move(item));
    }
    const bool dining = bill.orderType == QLatin1String("Dining");
    // A parcel passes table 0, which keeps the zone charge out even if a zone was given.
    const PreBillTotals totals = preBillTotals(lines, dining ? table : 0, zone, settings);
    bill.subtotal = totals.subtotal;
    bill.zoneCharge = totals.zoneCharge;
    // The zone is named only when it adds a charge.
    if (totals.zoneCharge > 0 && zone) bill.zoneName = zone->name;
    waiter::applyTotals(bill, totals);
    bill.paymentMethod = QStringLiteral("Pending");
    bill.tableNumber = table;
    bill.seatNumber = seat;
    return bill;
}

}  // namespace features::waiter_tablet
