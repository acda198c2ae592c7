/*
 * Fixes the text identifiers that widgets receive through setObjectName, so code that looks a
 * widget up can share the constant instead of repeating the text. The part before the dot groups
 * the names by screen or sheet, and the bare prefix stands for the group itself. Small functions
 * build the names that depend on an index or an id. Changing a text breaks any lookup that spells
 * it out by hand.
 */
#pragma once

// The object names tests and people drive in the rider's app.

#include <QString>

namespace features::rider::names {

inline const QString kShell = QStringLiteral("riderShell");
inline const QString kShellTitle = QStringLiteral("riderShell.title");
inline const QString kShellRider = QStringLiteral("riderShell.rider");
// The index goes in unchecked: shellTab(0) gives "riderShell.tab0".
inline QString shellTab(int index) { return QStringLiteral("riderShell.tab%1").arg(index); }
inline const QString kOnlineSwitch = QStringLiteral("riderShell.online");
inline const QString kOnlineTitle = QStringLiteral("riderShell.onlineTitle");
inline const QString kOnlineDot = QStringLiteral("riderShell.onlineDot");
inline const QString kOrdersEmpty = QStringLiteral("riderShell.empty");
inline const QString kOrdersLoading = QStringLiteral("riderShell.loading");
// The id is appended unchanged. The "mine." and "waiting." prefixes keep the two cards of one
// order id apart.
inline QString deliveryCard(const QString &id) { return QStringLiteral("riderShell.mine.") + id; }
inline QString waitingCard(const QString &id) { return QStringLiteral("riderShell.waiting.") + id; }
// Has no order id in it, unlike the card names above, so by itself it does not tell which order a
// widget belongs to.
inline const QString kCardOpen = QStringLiteral("riderShell.cardOpen");
inline const QString kCardClaim = QStringLiteral("riderShell.cardClaim");
inline const QString kLogout = QStringLiteral("riderShell.logout");
inline const QString kCashToDeposit = QStringLiteral("riderShell.cashToDeposit");

// Set on the alert route itself; the five names after it go to widgets inside it.
inline const QString kAlert = QStringLiteral("riderAlert");
inline const QString kAlertTitle = QStringLiteral("riderAlert.title");
inline const QString kAlertRing = QStringLiteral("riderAlert.ring");
inline const QString kAlertSeconds = QStringLiteral("riderAlert.seconds");
// The same yes and no names serve both kinds of alert, so kAlertYes is ACCEPT for an offer and
// VIEW ORDER for an assignment. Tell the two apart by the title's text.
inline const QString kAlertYes = QStringLiteral("riderAlert.yes");
inline const QString kAlertNo = QStringLiteral("riderAlert.no");

inline const QString kOrder = QStringLiteral("riderOrder");
inline const QString kOrderBack = QStringLiteral("riderOrder.back");
// 0 "Call customer", 1 "Call restaurant", 2 "Navigate".
inline QString orderAction(int index) { return QStringLiteral("riderOrder.action%1").arg(index); }
inline const QString kOrderStage = QStringLiteral("riderOrder.stage");
inline const QString kOrderAmount = QStringLiteral("riderOrder.amount");
inline const QString kOrderSwipe = QStringLiteral("riderOrder.swipe");
inline const QString kOrderBanner = QStringLiteral("riderOrder.banner");
inline const QString kOrderCancelReason = QStringLiteral("riderOrder.cancelReason");
inline const QString kOrderMap = QStringLiteral("riderOrder.map");

inline const QString kPickupPin = QStringLiteral("pickupPin");
inline const QString kPickupPinField = QStringLiteral("pickupPin.field");
inline const QString kPickupPinError = QStringLiteral("pickupPin.error");
inline const QString kPickupPinTake = QStringLiteral("pickupPin.take");

// From here on the constant and its text differ in wording, as with kOtp and "otpSheet", so a
// search for one does not find the other.
inline const QString kOtp = QStringLiteral("otpSheet");
inline const QString kOtpBoxes = QStringLiteral("otpSheet.boxes");
inline const QString kOtpWrong = QStringLiteral("otpSheet.wrong");
inline const QString kOtpVerify = QStringLiteral("otpSheet.verify");
inline const QString kOtpOverride = QStringLiteral("otpSheet.override");

inline const QString kCollect = QStringLiteral("collectPay");
inline const QString kCollectCash = QStringLiteral("collectPay.cash");
inline const QString kCollectCard = QStringLiteral("collectPay.card");
inline const QString kCollectSplit = QStringLiteral("collectPay.split");
inline const QString kCollectCashPart = QStringLiteral("collectPay.cashPart");
inline const QString kCollectCardPart = QStringLiteral("collectPay.cardPart");
inline const QString kCollectBack = QStringLiteral("collectPay.back");
// The text ends in "saveSplit", not "save"; use the constant instead of deriving the text from its
// name.
inline const QString kCollectSave = QStringLiteral("collectPay.saveSplit");

}  // namespace features::rider::names
