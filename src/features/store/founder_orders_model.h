#pragma once

#include "core/theme/icon.h"
#include "features/store/shop_product.h"

#include <optional>
#include <vector>

namespace features::store {

// What the maker may do with an order next.
enum class OrderAction { Ship, Deliver, Cancel };

// The order's "status", "pending" when missing.
QString statusOf(const PrinterOrder &order);

// Paid: ship or cancel; shipped: deliver or cancel; delivered and cancelled: nothing; any other
// status (pending included): cancel.
std::vector<OrderAction> orderActions(const PrinterOrder &order);

// The tracking number typed in the ship dialog, trimmed; none when empty, so an earlier number
// is not cleared.
std::optional<QString> trackingToSend(const QString &typed);

// The maker's card rows, each left out when empty: buyer, phone, address and the tracking line.
struct OrderLine {
    Icon::Name icon;
    QString text;
};
std::vector<OrderLine> founderOrderLines(const PrinterOrder &order);

}  // namespace features::store
