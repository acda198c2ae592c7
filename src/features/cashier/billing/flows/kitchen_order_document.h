#pragma once

// The counter's kitchen order document, built from the cart without reading any state: which
// lines the kitchen has not had yet, and the WaiterOrder SEND KOT, the delivery dispatch and the
// work after a bill write.

#include "features/cashier/order/cashier_side_state.h"
#include "features/cashier/order/current_order.h"
#include "models/waiter_order.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

struct MenuItem;

namespace features::cashier {

// The cart's units by line key, across all parcel sets, in the order keys first appear; `rep`
// is the first line with the key (with its set's multiplier).
struct KeyedLine {
    QString key;
    int64_t qty = 0;
    BillItem rep;
};
std::vector<KeyedLine> cartByLineKey(const CurrentOrder &cart);
// What each line key of the cart comes to: the kitchen-sent map once all of it went out.
KitchenSent sentMapOf(const std::vector<BillItem> &lines);
// One line per key whose units exceed what the kitchen has: the difference, multiplier 1.
std::vector<BillItem> unsentItems(const CurrentOrder &cart, const KitchenSent &sent);
int64_t unsentCount(const CurrentOrder &cart, const KitchenSent &sent);

// "WO-" and the epoch milliseconds.
QString cashierOrderId(int64_t epochMs);
// The shift's cashier, else the signed-in name, else "Cashier" (each trimmed).
QString cashierWaiterName(const std::optional<QString> &shiftCashier, const std::optional<QString> &signedInName);
// A four-digit code, 1000 to 9999, from the system's random source.
QString drawFourDigitCode();

// Everything the document is made of.
struct CashierOrderInput {
    QString id;
    QString restaurantId;
    DateTime now;
    QString waiterName;
    CurrentOrder cart;
    std::vector<BillItem> lines;  // what to send, with their multipliers
    std::optional<QString> customerName;
    std::optional<DeliveryInfo> delivery;
    std::optional<QString> parentOrderId;
    std::optional<QString> inheritNumber;
    bool runningOrder = false;
    bool cartHasKitchenLinks = false;  // a sent map or linked orders
    double deliveryFlatCharge = 0;
    bool deliveryOtpRequired = false;
    const QHash<QString, const MenuItem *> *menu = nullptr;  // by id
    QHash<QString, QString> categoryCounters;                // trimmed, non-empty, by category id
    std::function<QString()> drawCode = drawFourDigitCode;
};
WaiterOrder cashierOrderDocument(const CashierOrderInput &input);

}  // namespace features::cashier
