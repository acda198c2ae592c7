/*
 * Builds the model records that the cashier tests feed to the cart; both line builders share one
 * template, so a cart line and a kitchen line made from the same arguments agree in the fields set
 * here, and the remaining fields keep their model's defaults.
 */
#pragma once

// The counter's tests' records: a cart line and a kitchen line, each named by its item id, a menu
// item and a zone.

#include "models/bill.h"
#include "models/menu.h"
#include "models/staff.h"
#include "models/waiter_order.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace cashier_testing {

// Works for a line type that has these five fields; the id doubles as the displayed name.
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

inline MenuItem menuItem(const QString &id, const QString &name, double price,
                         std::optional<double> parcelPrice = std::nullopt) {
    MenuItem item;
    item.id = id;
    item.name = name;
    item.price = price;
    item.parcelPrice = parcelPrice;
    return item;
}

// The name doubles as the id, so two zones of the same name share one id.
inline Zone zone(const QString &name, double charge, bool percent) {
    Zone z;
    z.id = name;
    z.name = name;
    z.charge = charge;
    z.chargePercent = percent;
    return z;
}

}  // namespace cashier_testing
