/*
 * Gives the widgets of these sheets and dialogs fixed names, so that code can find them with
 * QObject::findChild() instead of by caption or position. The names are dotted paths that begin
 * with the sheet or dialog they belong to. Widgets that repeat, such as tables, seats, channels
 * and parcels, get theirs from a function that appends the number or id.
 */
#pragma once

// The object names of the counter's table and seat selectors, manage sheets, online order
// dialog, parcel payments sheet and company buyer dialog.

#include <QString>

#include <cstdint>

namespace features::cashier::names {

// Being inline, each constant is a single object shared by every source file that includes this
// header.
inline const QString kTableSelector = QStringLiteral("tableSelector");
inline const QString kTableSelectorCancel = QStringLiteral("tableSelector.cancel");
inline const QString kTableSelectorEmpty = QStringLiteral("tableSelector.empty");
// Table 7 gets "tableSelector.table.7". The "table" part keeps numbered names apart from fixed
// ones such as "tableSelector.empty".
inline QString selectorTable(int64_t number) {
    return QStringLiteral("tableSelector.table.%1").arg(number);
}

inline const QString kSeatSelector = QStringLiteral("seatSelector");
inline const QString kSeatSelectorTable = QStringLiteral("seatSelector.table");
inline QString selectorSeat(int64_t seat) {
    return QStringLiteral("seatSelector.seat.%1").arg(seat);
}

inline const QString kSeatManage = QStringLiteral("seatManage");
inline const QString kSeatManageMove = QStringLiteral("seatManage.move");
inline const QString kSeatManageMerge = QStringLiteral("seatManage.merge");
inline const QString kTableManage = QStringLiteral("tableManage");
inline const QString kTableManageMove = QStringLiteral("tableManage.move");
inline const QString kTableManageMerge = QStringLiteral("tableManage.merge");

inline const QString kOnlineOrder = QStringLiteral("onlineOrder");
// The id is appended unchanged, so two channels get different names exactly when their ids differ.
inline QString onlineChannel(const QString &id) {
    return QStringLiteral("onlineOrder.channel.") + id;
}
inline const QString kOnlineOrderRef = QStringLiteral("onlineOrder.ref");
inline const QString kOnlineOrderRemove = QStringLiteral("onlineOrder.remove");
inline const QString kOnlineOrderCancel = QStringLiteral("onlineOrder.cancel");
inline const QString kOnlineOrderSave = QStringLiteral("onlineOrder.save");

inline const QString kParcelPayments = QStringLiteral("parcelPayments");
inline const QString kParcelPaymentsWaiting = QStringLiteral("parcelPayments.waiting");
inline const QString kParcelPaymentsEmpty = QStringLiteral("parcelPayments.empty");
// Uses the order's id, not its position in the list, so a row's name stays the same when other
// rows come or go.
inline QString parcelRow(const QString &orderId) {
    return QStringLiteral("parcelPayments.row.") + orderId;
}

inline const QString kCompanyBuyer = QStringLiteral("companyBuyer");
inline const QString kCompanyBuyerName = QStringLiteral("companyBuyer.name");
inline const QString kCompanyBuyerTrn = QStringLiteral("companyBuyer.trn");
inline const QString kCompanyBuyerAddress = QStringLiteral("companyBuyer.address");
inline const QString kCompanyBuyerCancel = QStringLiteral("companyBuyer.cancel");
inline const QString kCompanyBuyerSave = QStringLiteral("companyBuyer.save");

}  // namespace features::cashier::names
