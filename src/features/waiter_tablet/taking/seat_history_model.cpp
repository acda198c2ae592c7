/*
 * Derives what a seat's history shows from its orders: the open ones sorted by age, their lines
 * merged per menu item, and the totals as label and amount pairs. The functions hold no state, and
 * none of them filters by seat, so the caller passes the orders that belong together. seatTotals
 * sums exactly the orders it is given and does not drop closed ones itself.
 */
#include "features/waiter_tablet/taking/seat_history_model.h"

#include "core/billing/bill_totals.h"
#include "core/region/current/current_region.h"
#include "core/utils/number_format.h"
#include "features/waiter_tablet/taking/tablet_format.h"
#include "models/restaurant_settings.h"

#include <QHash>

#include <algorithm>

namespace features::waiter_tablet {

std::vector<WaiterOrder> shownSeatOrders(const std::vector<WaiterOrder> &orders) {
    std::vector<WaiterOrder> shown;
    for (const WaiterOrder &o : orders) {
        // The same three statuses close an order in openOrdersOfSeat, so a change to one list
        // belongs in the other too.
        if (o.status == OrderStatus::billed || o.status == OrderStatus::completed ||
            o.status == OrderStatus::cancelled)
            continue;
        shown.push_back(o);
    }
    // The stable sort keeps orders created at the same moment in their incoming order, so they do
    // not swap places between refreshes.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const WaiterOrder &a, const WaiterOrder &b) { return a.createdAt.isBefore(b.createdAt); });
    return shown;
}

std::vector<MergedItem> mergeByMenuItem(const std::vector<WaiterOrder> &orders) {
    std::vector<MergedItem> merged;
    // Maps a menu item id to its index in `merged`. An index stays valid when push_back moves the
    // vector's elements, which a pointer would not.
    QHash<QString, std::size_t> at;
    for (const WaiterOrder &order : orders) {
        for (const WaiterOrderItem &line : order.items) {
            const auto found = at.constFind(line.menuItemId);
            if (found != at.constEnd()) {
                // Only the outer quantity grows. Lines of 2 and then 3 give quantity 5, while
                // item.quantity stays 2 and the note, variation and price remain those of the
                // first line.
                merged[*found].quantity += line.quantity;
                continue;
            }
            at.insert(line.menuItemId, merged.size());
            merged.push_back({line, line.quantity});
        }
    }
    return merged;
}

QString rateText(double rate) {
    return fmt::fixed(rate, 1);
}

SeatTotals seatTotals(const std::vector<WaiterOrder> &orders, int64_t table, const std::optional<Zone> &zone,
                      const RestaurantSettings &settings, const RegionConfig &symbolRegion) {
    SeatTotals t;
    for (const WaiterOrder &o : orders) t.subtotal += o.subtotal();
    // Needs the finished subtotal, so it follows the loop. Without a zone, or below table 1, the
    // charge stays 0 and still goes into the bill as 0.
    if (table >= 1 && zone) t.zoneCharge = zone->chargeOn(t.subtotal);
    // Two regions are at work: this one, from the settings, decides the tax layout and tax name,
    // while `symbolRegion` formats the amounts.
    const RegionConfig &region = region::of(settings);
    const double rate = settings.gstPercentage;
    t.totals = billing::billTotalsFor(settings, {.subtotal = t.subtotal, .zoneCharge = t.zoneCharge});
    // Labels and amounts follow the region of the stored settings, like PriceText.
    const auto money = [&](double amount) { return symbolRegion.money(amount); };
    t.rows.push_back({QStringLiteral("Subtotal"), money(t.subtotal)});
    // With split tax the rate is halved for the labels, so 5 gives "CGST (2.5%)" and "SGST
    // (2.5%)". Otherwise both parts are added into one row under the region's tax name, with
    // "Incl. " in front when the tax is already inside the prices.
    if (region.splitTax) {
        t.rows.push_back({QStringLiteral("CGST (%1%)").arg(rateText(rate / 2)), money(t.totals.cgst)});
        t.rows.push_back({QStringLiteral("SGST (%1%)").arg(rateText(rate / 2)), money(t.totals.sgst)});
    } else {
        t.rows.push_back({QStringLiteral("%1%2 (%3%)")
                              .arg(t.totals.vatInclusive ? QStringLiteral("Incl. ") : QString(), region.taxName,
                                   rateText(rate)),
                          money(t.totals.cgst + t.totals.sgst)});
    }
    // A charge below 0.005 gets no row. The test of `zone` also guards the access to its name.
    if (t.zoneCharge >= 0.005 && zone)
        t.rows.push_back({zone->name + QStringLiteral(" Charge"), wholeAmount(symbolRegion, t.zoneCharge)});
    t.rows.push_back({QStringLiteral("Grand Total"), wholeAmount(symbolRegion, t.totals.total)});
    return t;
}

QString ageText(const DateTime &createdAt, const DateTime &now) {
    // Whole minutes, rounded down: 119 seconds give "1 min ago". A creation time ahead of `now`
    // gives zero or less and so reads "Just now". There is no step to hours, so two hours read
    // "120 min ago".
    const int64_t minutes = (now.microsecondsSinceEpoch() - createdAt.microsecondsSinceEpoch()) / 60'000'000;
    if (minutes < 1) return QStringLiteral("Just now");
    return QStringLiteral("%1 min ago").arg(minutes);
}

QString seatHeader(int64_t table, int64_t seat) {
    return QStringLiteral("T-%1 • SEAT %2").arg(paddedTable(table)).arg(seat);
}

QString emptySeatLine(int64_t table, int64_t seat) {
    return QStringLiteral("Place an order on T-%1 · Seat %2 to see it here.").arg(paddedTable(table)).arg(seat);
}

}  // namespace features::waiter_tablet
