/*
 * Defines the fixed strings of the kitchen's screens and dialogs as shared constants, so code that
 * uses a name refers to one spelling of it. The variables are inline, which lets several source
 * files include them while the program keeps one object per name. In a dotted string the part
 * before the dot is the surface and the part after it the control. Their own namespace keeps short
 * words such as screen, menu and back apart from other names in features::kitchen.
 */
#pragma once

// The object names tests and people drive.

#include <QString>

namespace features::kitchen::names {

// The dotted names below repeat this root by hand instead of building on it, so changing the root
// means changing each of them too.
inline const QString screen = QStringLiteral("kitchenOrders");
inline const QString viewBoard = QStringLiteral("kitchenOrders.viewBoard");
inline const QString viewSummary = QStringLiteral("kitchenOrders.viewSummary");
inline const QString viewMenu = QStringLiteral("kitchenOrders.viewMenu");
inline const QString sound = QStringLiteral("kitchenOrders.sound");
inline const QString printer = QStringLiteral("kitchenOrders.printer");
inline const QString requestStock = QStringLiteral("kitchenOrders.requestStock");
inline const QString refresh = QStringLiteral("kitchenOrders.refresh");
inline const QString logout = QStringLiteral("kitchenOrders.logout");
inline const QString fullscreen = QStringLiteral("kitchenOrders.fullscreen");
inline const QString back = QStringLiteral("kitchenOrders.back");
inline const QString more = QStringLiteral("kitchenOrders.more");
// Printer, stock request, refresh and logout occur under both kitchenOrders and kitchenMore. The
// separate prefix keeps a lookup of one from finding the other.
inline const QString morePrinter = QStringLiteral("kitchenMore.printer");
inline const QString moreStock = QStringLiteral("kitchenMore.requestStock");
inline const QString moreRefresh = QStringLiteral("kitchenMore.refresh");
inline const QString moreHelp = QStringLiteral("kitchenMore.help");
inline const QString moreLogout = QStringLiteral("kitchenMore.logout");
inline const QString reconnecting = QStringLiteral("kitchenOrders.reconnecting");
inline const QString displayOff = QStringLiteral("kitchenOrders.displayOff");
inline const QString columnNew = QStringLiteral("kitchenOrders.columnNew");
inline const QString columnCooking = QStringLiteral("kitchenOrders.columnCooking");
inline const QString columnReady = QStringLiteral("kitchenOrders.columnReady");
inline const QString footer = QStringLiteral("kitchenOrders.footer");

// The ticket strings carry no order id, so a name alone cannot tell two tickets apart; a search
// for one ticket's control has to start from that ticket.
inline const QString ticket = QStringLiteral("kitchenTicket");
inline const QString ticketTitle = QStringLiteral("kitchenTicket.title");
inline const QString ticketAction = QStringLiteral("kitchenTicket.action");
inline const QString ticketRush = QStringLiteral("kitchenTicket.rush");
inline const QString ticketPrint = QStringLiteral("kitchenTicket.print");
inline const QString ticketPill = QStringLiteral("kitchenTicket.pill");
inline const QString ticketLine = QStringLiteral("kitchenTicket.line");

inline const QString summary = QStringLiteral("kitchenSummary");
inline const QString menu = QStringLiteral("kitchenMenu");
inline const QString menuSearch = QStringLiteral("kitchenMenu.search");
inline const QString menuMinus = QStringLiteral("kitchenMenu.minus");
inline const QString menuPlus = QStringLiteral("kitchenMenu.plus");
inline const QString menuCount = QStringLiteral("kitchenMenu.count");
inline const QString menuUnlimited = QStringLiteral("kitchenMenu.unlimited");
// The string ends in "available", not in the constant's own word, so a search through the code for
// one does not turn up the other.
inline const QString menuSwitch = QStringLiteral("kitchenMenu.available");
inline const QString stockDialog = QStringLiteral("stockDialog");
inline const QString stockField = QStringLiteral("stockDialog.field");
inline const QString stockSave = QStringLiteral("stockDialog.save");
inline const QString stockCancel = QStringLiteral("stockDialog.cancel");
inline const QString stockStop = QStringLiteral("stockDialog.stopTracking");

inline const QString printerSheet = QStringLiteral("kitchenPrinterSheet");
inline const QString printerScan = QStringLiteral("kitchenPrinterSheet.scan");
inline const QString printerTest = QStringLiteral("kitchenPrinterSheet.test");
inline const QString printerDisconnect = QStringLiteral("kitchenPrinterSheet.disconnect");
inline const QString printerPaper58 = QStringLiteral("kitchenPrinterSheet.paper58");
inline const QString printerPaper80 = QStringLiteral("kitchenPrinterSheet.paper80");
inline const QString printerSettings = QStringLiteral("kitchenPrinterSheet.settings");

}  // namespace features::kitchen::names
