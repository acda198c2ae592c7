/*
 * Gives the dashboard's widgets and its bill view the object names under which they can be found
 * again. The name set on a widget and the one passed to a lookup such as QObject::findChild have
 * to be the same string, so both sides take it from here. Single widgets have constants; widgets
 * that repeat per tile, card or bill get theirs from a function that appends a key to a fixed
 * prefix.
 */
#pragma once

#include <QString>

namespace features::dashboard::names {

// The bare prefix is itself a name; the other names in this namespace extend it after a dot.
inline const QString screen = QStringLiteral("dashboard");
inline const QString title = QStringLiteral("dashboard.title");
inline const QString titleCaret = QStringLiteral("dashboard.title.caret");
inline const QString prevDay = QStringLiteral("dashboard.prevDay");
inline const QString nextDay = QStringLiteral("dashboard.nextDay");
inline const QString dateChip = QStringLiteral("dashboard.dateChip");
inline const QString payments = QStringLiteral("dashboard.payments");
inline const QString today = QStringLiteral("dashboard.today");
inline const QString datePicker = QStringLiteral("dashboard.datePicker");
inline const QString datePickerCalendar = QStringLiteral("dashboard.datePicker.calendar");
inline const QString datePickerOk = QStringLiteral("dashboard.datePicker.ok");
inline const QString salesTotal = QStringLiteral("dashboard.salesTotal");
inline const QString taxTotal = QStringLiteral("dashboard.taxTotal");
inline const QString orders = QStringLiteral("dashboard.orders");
inline const QString discounts = QStringLiteral("dashboard.discounts");
inline const QString noBills = QStringLiteral("dashboard.noBills");
inline const QString loadMore = QStringLiteral("dashboard.loadMore");
inline const QString allShown = QStringLiteral("dashboard.allShown");
inline const QString voidedSection = QStringLiteral("dashboard.voided");
inline const QString refresh = QStringLiteral("dashboard.refresh");
// "dashboard.tile.<path>", "dashboard.card.<label>", "dashboard.bill.<bill number>",
// "dashboard.billMenu.<bill number>", "dashboard.voidedRow.<bill number>".
inline QString tile(const QString &path) {
    // The path goes in unchanged, slash included: "/expenses" gives "dashboard.tile./expenses".
    return QStringLiteral("dashboard.tile.") + path;
}
inline QString card(const QString &label) {
    return QStringLiteral("dashboard.card.") + label;
}
// The card's amount: "dashboard.card.<label>.amount".
inline QString cardAmount(const QString &label) {
    // Built on card() so that the two names cannot drift apart: "Dining" gives
    // "dashboard.card.Dining" and "dashboard.card.Dining.amount".
    return card(label) + QStringLiteral(".amount");
}
inline QString billRow(const QString &number) {
    // The bill number must match exactly, case included, since findChild compares whole names.
    return QStringLiteral("dashboard.bill.") + number;
}
inline QString billMenu(const QString &number) {
    return QStringLiteral("dashboard.billMenu.") + number;
}
inline QString voidedRow(const QString &number) {
    // A prefix of its own keeps a row of the voided section from being found by a lookup for
    // billRow() with the same number.
    return QStringLiteral("dashboard.voidedRow.") + number;
}
// The row menu's entries: "dashboard.menu.view", ".whatsapp", ".void".
inline QString menuEntry(const QString &value) {
    return QStringLiteral("dashboard.menu.") + value;
}

}  // namespace features::dashboard::names

namespace features::dashboard::bill_view_names {

// A separate namespace lets short names such as `close` and `number` stand here without mixing
// with the dashboard's own.
inline const QString sheet = QStringLiteral("billView");
inline const QString close = QStringLiteral("billView.close");
inline const QString number = QStringLiteral("billView.number");
inline const QString chip = QStringLiteral("billView.chip");
inline const QString voided = QStringLiteral("billView.voided");
inline const QString badge = QStringLiteral("billView.badge");
inline const QString reprint = QStringLiteral("billView.reprint");

}  // namespace features::dashboard::bill_view_names
