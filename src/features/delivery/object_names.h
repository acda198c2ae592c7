/*
 * Holds the object name strings for the delivery desk's widgets, so that the code naming a widget
 * and the code looking it up share one spelling. A name starts with its surface, such as the
 * accept sheet or an order row, and a dotted suffix marks a part inside it. Fixed parts are
 * constants, while parts that repeat are built by small functions from an index, an id or a
 * method. Changing a string here changes what a lookup by literal text must use.
 */
#pragma once

// The object names tests and people drive on the delivery desk.

#include <QString>

namespace features::delivery::names {

// `inline` gives these constants one definition across the program, however many source files
// include the header.
inline const QString kAcceptSheet = QStringLiteral("acceptSheet");
inline const QString kAcceptNumber = QStringLiteral("acceptSheet.number");
inline const QString kAcceptValue = QStringLiteral("acceptSheet.value");
inline const QString kAcceptPlaced = QStringLiteral("acceptSheet.placed");
inline const QString kAcceptItems = QStringLiteral("acceptSheet.items");
inline const QString kAcceptCustomEta = QStringLiteral("acceptSheet.customEta");
inline const QString kAcceptCustomBox = QStringLiteral("acceptSheet.customEtaBox");
inline const QString kAcceptCustomSuffix = QStringLiteral("acceptSheet.customEtaSuffix");
inline const QString kAcceptReject = QStringLiteral("acceptSheet.reject");
inline const QString kAcceptAccept = QStringLiteral("acceptSheet.accept");
// The minutes become part of the name: 30 gives "acceptSheet.eta30". The custom choice has its own
// fixed names.
inline QString acceptEta(int minutes) { return QStringLiteral("acceptSheet.eta%1").arg(minutes); }
inline const QString kAcceptCustom = QStringLiteral("acceptSheet.etaCustom");

inline const QString kRejectDialog = QStringLiteral("rejectDialog");
// The index goes in unchanged, so 0 gives "rejectDialog.reason0".
inline QString rejectReason(int index) { return QStringLiteral("rejectDialog.reason%1").arg(index); }
inline const QString kRejectOther = QStringLiteral("rejectDialog.other");
inline const QString kRejectText = QStringLiteral("rejectDialog.text");
inline const QString kRejectKeep = QStringLiteral("rejectDialog.keep");
inline const QString kRejectConfirm = QStringLiteral("rejectDialog.reject");

}  // namespace features::delivery::names

namespace features::delivery::names {

inline const QString kPickupPay = QStringLiteral("pickupPay");
inline const QString kPickupPayTitle = QStringLiteral("pickupPay.title");
// The method is lower-cased, so "UPI" gives "pickupPay.upi". "Cash" gives "pickupPay.cash", which
// stays distinct from the split form's "pickupPay.cashPart" field.
inline QString pickupPayMethod(const QString &method) { return QStringLiteral("pickupPay.") + method.toLower(); }
inline const QString kPickupPaySplit = QStringLiteral("pickupPay.split");
inline const QString kPickupPayCredit = QStringLiteral("pickupPay.credit");
inline const QString kPickupPayCash = QStringLiteral("pickupPay.cashPart");
inline const QString kPickupPayCardPart = QStringLiteral("pickupPay.cardPart");
inline const QString kPickupPayBack = QStringLiteral("pickupPay.back");
inline const QString kPickupPaySave = QStringLiteral("pickupPay.saveSplit");

// The row itself carries the order id, but the names of its parts below do not. With several rows
// on screen those part names repeat, so find the row first and search inside it.
inline QString deliveryRow(const QString &orderId) { return QStringLiteral("deliveryRow.") + orderId; }
inline const QString kRowAccept = QStringLiteral("deliveryRow.accept");
inline const QString kRowMarkReady = QStringLiteral("deliveryRow.markReady");
inline const QString kRowSettle = QStringLiteral("deliveryRow.settle");
inline const QString kRowEditItems = QStringLiteral("deliveryRow.editItems");
inline const QString kRowEditCustomer = QStringLiteral("deliveryRow.editCustomer");
inline const QString kRowRider = QStringLiteral("deliveryRow.rider");
inline const QString kRowVerify = QStringLiteral("deliveryRow.verify");
inline const QString kRowPrint = QStringLiteral("deliveryRow.print");
inline const QString kRowTime = QStringLiteral("deliveryRow.time");
inline const QString kRowStatus = QStringLiteral("deliveryRow.status");
inline const QString kRowValue = QStringLiteral("deliveryRow.value");

inline const QString kOrdersSheet = QStringLiteral("deliveryOrders");
inline const QString kOrdersToggle = QStringLiteral("deliveryOrders.view");
inline const QString kOrdersByBoy = QStringLiteral("deliveryOrders.view.byBoy");
inline const QString kOrdersAll = QStringLiteral("deliveryOrders.view.all");
inline const QString kOrdersSearch = QStringLiteral("deliveryOrders.search");
inline QString ordersFilter(int index) { return QStringLiteral("deliveryOrders.filter%1").arg(index); }
inline const QString kOrdersEmpty = QStringLiteral("deliveryOrders.empty");
inline QString handlerRow(const QString &key) { return QStringLiteral("deliveryOrders.handler.") + key; }
inline const QString kOrdersBack = QStringLiteral("deliveryOrders.back");
inline const QString kOrdersVerify = QStringLiteral("deliveryOrders.verify");

inline const QString kAssignSheet = QStringLiteral("assignSheet");
inline const QString kAssignSelf = QStringLiteral("assignSheet.self");
inline const QString kAssignAuto = QStringLiteral("assignSheet.auto");
// The extra "rider." segment keeps ids apart from the fixed choices: a rider whose id is "self"
// gives "assignSheet.rider.self", not "assignSheet.self".
inline QString assignRider(const QString &id) { return QStringLiteral("assignSheet.rider.") + id; }
inline const QString kAssignUnassign = QStringLiteral("assignSheet.unassign");
inline const QString kAssignNone = QStringLiteral("assignSheet.none");

}  // namespace features::delivery::names
