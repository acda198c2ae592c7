#pragma once

// The counter's tests' order lines: a cart line and a kitchen line, each named by its item id.

#include "models/bill.h"
#include "models/waiter_order.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace cashier_testing {

template <typename Line>
Line namedLine(const QString &id, int64_t quantity, double price, std::optional<QString> note) {
    Line line;
    line.menuItemId = id;
    line.name = id;
    line.price = price;
    line.quantity = quantity;
    line.note = std::move(note);
    return line;
}

inline BillItem line(const QString &id, int64_t quantity, double price = 10,
                     std::optional<QString> note = std::nullopt) {
    return namedLine<BillItem>(id, quantity, price, std::move(note));
}

inline WaiterOrderItem kitchenLine(const QString &id, int64_t quantity, double price = 10,
                                   std::optional<QString> note = std::nullopt) {
    return namedLine<WaiterOrderItem>(id, quantity, price, std::move(note));
}

}  // namespace cashier_testing
