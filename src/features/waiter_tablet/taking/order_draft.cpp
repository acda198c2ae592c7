/*
 * Turns the state of a cart review into texts and into the order that is sent. reviewTexts picks
 * its wording from two facts, an empty cart and a voice note, while buildWaiterOrder copies the
 * draft into a new WaiterOrder, prices each cart line and looks up its station. The seat's open
 * orders then decide whether the new order counts as a further round of an earlier one. The
 * functions keep no state and take the time as a parameter, so equal inputs give equal texts and
 * addresses.
 */
#include "features/waiter_tablet/taking/order_draft.h"

#include "core/router/location.h"
#include "features/waiter/order/waiter_order_service.h"

#include <QHash>

namespace features::waiter_tablet {

// A path of only spaces counts as no voice note, the same as an absent one.
bool hasVoiceNote(const std::optional<QString> &voicePath) {
    return voicePath && !voicePath->trimmed().isEmpty();
}

// Both divisions drop the remainder: 65'999 ms becomes 65 s, then 1 minute and 5 seconds, so
// "1:05". Hours are not split off, so 3'600'000 ms gives "60:00".
QString minutesSeconds(int64_t ms) {
    const int64_t seconds = ms / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

ReviewTexts reviewTexts(bool cartEmpty, const std::optional<QString> &voicePath,
                        const std::optional<int64_t> &voiceDurationMs) {
    ReviewTexts t;
    const bool voice = hasVoiceNote(voicePath);
    // The two flags exclude each other, and both are false as soon as the cart holds something. An
    // empty cart with a note is voiceOnly, an empty cart without one is nothingToSend.
    t.voiceOnly = cartEmpty && voice;
    t.nothingToSend = cartEmpty && !voice;
    t.title = t.voiceOnly ? QStringLiteral("Send to Kitchen") : QStringLiteral("Confirm Order");
    if (t.voiceOnly) {
        t.subtitle = QStringLiteral("Voice instruction only — no items");
    } else if (voice) {
        t.subtitle = QStringLiteral("Items + voice note will go together");
    } else {
        t.subtitle = QStringLiteral("Verify your items before sending");
    }
    // Without a note both banner texts stay empty. A note of unknown length still gets its title,
    // just without the time; 65'000 ms gives "Voice note attached · 1:05".
    if (voice) {
        t.bannerTitle = t.voiceOnly ? QStringLiteral("Voice instruction only") : QStringLiteral("Voice note attached");
        if (voiceDurationMs) t.bannerTitle += QStringLiteral(" · ") + minutesSeconds(*voiceDurationMs);
        t.bannerLine = t.voiceOnly ? QStringLiteral("Will go to the kitchen with table + seat + waiter info.")
                                   : QStringLiteral("Plays in the kitchen alongside this order.");
    }
    return t;
}

std::vector<WaiterOrder> openOrdersOfSeat(const std::vector<WaiterOrder> &orders, int64_t table, int64_t seat) {
    std::vector<WaiterOrder> open;
    for (const WaiterOrder &o : orders) {
        // Table and seat must both match, since seat numbers repeat from table to table. Matches
        // are copied in the order of the incoming list.
        if (o.tableNumber != table || o.seatNumber != seat) continue;
        if (o.status == OrderStatus::billed || o.status == OrderStatus::completed ||
            o.status == OrderStatus::cancelled)
            continue;
        open.push_back(o);
    }
    return open;
}

WaiterOrder buildWaiterOrder(const OrderDraft &draft, const QString &restaurantUid, const DateTime &now) {
    WaiterOrder order;
    // The id and both timestamps come from the same `now`, so the number in the id equals
    // createdAt in epoch milliseconds.
    order.id = QStringLiteral("WO-%1").arg(now.millisecondsSinceEpoch());
    order.restaurantId = restaurantUid;
    order.tableNumber = draft.table;
    order.seatNumber = draft.seat;
    // A chosen waiter supplies both name and id. Otherwise the name falls back to a non-empty
    // session name, then to "Waiter", and the id is the fixed "demo".
    if (draft.waiter) {
        order.waiterName = draft.waiter->name;
        order.waiterId = draft.waiter->id;
    } else {
        order.waiterName = draft.sessionName && !draft.sessionName->isEmpty() ? *draft.sessionName
                                                                               : QStringLiteral("Waiter");
        order.waiterId = QStringLiteral("demo");
    }
    order.status = OrderStatus::placed;
    order.createdAt = now;
    order.updatedAt = now;
    const bool parcel = draft.orderType == OrderType::parcel;
    order.orderType = parcel ? QStringLiteral("Parcel") : QStringLiteral("Dining");
    // The customer's name is set for parcels only, and a blank one is left unset instead of being
    // stored as spaces.
    if (parcel && draft.parcelCustomerName && !draft.parcelCustomerName->trimmed().isEmpty())
        order.customerName = draft.parcelCustomerName->trimmed();

    QHash<QString, const MenuItem *> items;
    // The hash points into draft.menu instead of copying items, so the pointers hold only while
    // the draft is alive and unchanged. If an id occurs twice, the later item wins.
    for (const MenuItem &item : draft.menu) items.insert(item.id, &item);
    QHash<QString, QString> counters;
    for (const Category &category : draft.categories) {
        // Categories with a blank counter are left out, so finding an id in `counters` means there
        // is a real counter name.
        if (category.counter && !category.counter->trimmed().isEmpty())
            counters.insert(category.id, category.counter->trimmed());
    }
    for (const CartItem &line : draft.cart) {
        // Null when the cart line's item is not in the draft's menu. The line is still sent with
        // the name and quantity from the cart; the price call receives the null and the station
        // keeps its default.
        const MenuItem *item = items.value(line.menuItemId, nullptr);
        WaiterOrderItem sent;
        sent.menuItemId = line.menuItemId;
        sent.name = line.name;
        sent.quantity = line.quantity;
        sent.isVeg = line.isVeg;
        sent.note = line.note;
        sent.variationName = line.variationName;
        sent.price = cartLineUnitPrice(line, draft.orderType, item);
        if (item) {
            // Stays empty when the category has no counter, and stationWith then chooses without
            // one.
            std::optional<QString> categoryCounter;
            if (counters.contains(item->categoryId)) categoryCounter = counters.value(item->categoryId);
            sent.station = item->stationWith(categoryCounter);
        }
        order.items.push_back(std::move(sent));
    }

    const std::vector<WaiterOrder> open = openOrdersOfSeat(draft.activeOrders, draft.table, draft.seat);
    // A parcel is never a running order, nor is an order for table 0 or below, even when the seat
    // has open orders.
    order.isRunningOrder = !parcel && draft.table > 0 && !open.empty();
    if (order.isRunningOrder) {
        QStringList ids;
        for (const WaiterOrder &o : open) ids.push_back(o.id);
        // Parent and number are set together or not at all. If no root is found, or its number is
        // blank, the order remains marked as running but carries neither a parent id nor a number.
        if (const auto root = waiter::runningRootFor(ids, open, draft.businessDay)) {
            const QString number = root->orderNumber.value_or(QString()).trimmed();
            if (!number.isEmpty()) {
                order.parentOrderId = root->id;
                order.orderNumber = number;
            }
        }
    }
    return order;
}

QString orderSentAddress(int64_t table, int64_t seat, const QString &orderId, int64_t count, double total) {
    return orderSuccessAddress({.table = table, .seat = seat, .id = orderId, .count = count, .total = total});
}

QString orderScreenAddress(int64_t table, int64_t seat) {
    return QStringLiteral("/waiter/order?table=%1&seat=%2").arg(table).arg(seat);
}

}  // namespace features::waiter_tablet
