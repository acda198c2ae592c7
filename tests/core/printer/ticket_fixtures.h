#pragma once

#include "models/bill.h"
#include "models/restaurant_settings.h"
#include "models/waiter_order.h"

#include <QByteArray>
#include <QString>

// A small restaurant, its bill and byte helpers shared by the ticket tests.
inline RestaurantSettings spiceRoute(int paper = 58) {
    RestaurantSettings s;
    s.restaurantName = "Spice Route";
    s.address = "12 MG Road, Pune";
    s.phone = "9876543210";
    s.gstin = "27ABCDE1234F1Z5";
    s.gstPercentage = 5;
    s.paperWidth = paper;
    s.country = "IN";
    return s;
}

inline Bill tableBill() {
    Bill b;
    b.id = "bill-1";
    b.billNumber = "ZRB0042";
    b.dateTime = DateTime::local(2025, 3, 5, 19, 45, 10);
    b.orderType = "Dining";
    b.tableNumber = 5;
    b.seatNumber = 2;
    BillItem tikka;
    tikka.name = "Paneer Tikka";
    tikka.price = 250;
    tikka.quantity = 2;
    AddOn cheese;
    cheese.name = "Extra Cheese";
    cheese.price = 30;
    tikka.addOns = {cheese};
    BillItem chai;
    chai.name = "Masala Chai";
    chai.price = 40;
    chai.quantity = 1;
    chai.variationName = "Large";
    b.items = {tikka, chai};
    b.subtotal = 600;
    b.cgst = 15;
    b.sgst = 15;
    b.total = 630;
    b.paymentMethod = "Cash";
    b.staffName = "Ravi";
    return b;
}

// Order A12 at table 4, seat 2, with no lines yet: the order the kitchen and notice tickets print.
inline WaiterOrder orderA12() {
    WaiterOrder o;
    o.id = "WO-1741181700000";
    o.orderNumber = "A12";
    o.tableNumber = 4;
    o.seatNumber = 2;
    return o;
}

inline WaiterOrderItem orderLine(const QString &name, int64_t qty) {
    WaiterOrderItem i;
    i.name = name;
    i.quantity = qty;
    return i;
}

inline QByteArray hex(const char *h) {
    return QByteArray::fromHex(h);
}

// ESC $ 0 0, the style bytes that differ, FS ., the text, LF.
inline QByteArray line(const char *styleHex, const QString &text) {
    return hex("1b240000") + hex(styleHex) + hex("1c2e") + text.toLatin1() + "\n";
}

// A printed line with whatever style bytes: ...FS . <text> LF.
inline bool hasLine(const QByteArray &bytes, const QString &text) {
    return bytes.contains("\x1c\x2e" + text.toLatin1() + "\n");
}
