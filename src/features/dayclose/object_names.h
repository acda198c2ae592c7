/*
 * Gives screens and the code that drives them one shared spelling for each control. A root such as
 * "dayClose" stands for a screen or dialog, and the parts inside it add a dot and a word of their
 * own. Controls that repeat get a function instead, which joins a fixed prefix to an id, index or
 * label. The picture scripts pass these names to helpers that wait for, find or click a control,
 * so a changed string reaches both sides at once. The constants are inline, so the program holds
 * one copy however many files include them.
 */
#pragma once

// The object names of the cash-session screens' controls, for tests and for driving them.

#include <QString>

namespace features::dayclose::names {

inline const QString kStartGate = QStringLiteral("startShiftGate");
inline const QString kStartFloat = QStringLiteral("startShiftGate.openingFloat");
inline const QString kStartButton = QStringLiteral("startShiftGate.start");

inline const QString kSignIn = QStringLiteral("staffShiftSignIn");
// The cash and day close screen shows this control too, not just the start gate: the pictures of
// both screens click it by this name.
inline const QString kSignInOwner = QStringLiteral("staffShiftSignIn.owner");
// One chip per candidate: "staffShiftSignIn.staff.<id>".
inline QString signInStaff(const QString &id) {
    // The id goes in unchanged, so "staff-meera" gives "staffShiftSignIn.staff.staff-meera". The
    // prefix is spelled out here rather than built from kSignIn, so renaming that root means
    // changing this literal as well.
    return QStringLiteral("staffShiftSignIn.staff.") + id;
}
inline const QString kSignInPin = QStringLiteral("staffShiftSignIn.pin");
inline const QString kSignInVerified = QStringLiteral("staffShiftSignIn.verified");
inline const QString kSignInNoPin = QStringLiteral("staffShiftSignIn.noPin");

inline const QString kCounterPick = QStringLiteral("counterPickGate");
// One chip per counter: "counterPickGate.counter.<n>".
inline QString counterChip(const QString &id) {
    // The id is a counter's number as text: "2" gives "counterPickGate.counter.2".
    return QStringLiteral("counterPickGate.counter.") + id;
}
inline const QString kCounterPickContinue = QStringLiteral("counterPickGate.continueAsCounterOne");
inline const QString kCounterPickBusy = QStringLiteral("counterPickGate.busy");

// Cash in and cash out share one dialog and one set of names, so a script can't tell the direction
// from a name; it is set when the dialog is opened.
inline const QString kCashInOut = QStringLiteral("cashInOutDialog");
inline const QString kCashInOutAmount = QStringLiteral("cashInOutDialog.amount");
inline const QString kCashInOutReason = QStringLiteral("cashInOutDialog.reason");
inline const QString kCashInOutCancel = QStringLiteral("cashInOutDialog.cancel");
inline const QString kCashInOutSave = QStringLiteral("cashInOutDialog.save");

inline const QString kDayCloseHistory = QStringLiteral("dayCloseHistory");
inline const QString kZHistory = QStringLiteral("zHistory");
// Rows: "<screen>.row.<index>"; the empty text "<screen>.empty"; the spinner "<screen>.loading".
inline QString historyRow(const QString &screen, int index) {
    // The screen's root is passed in, so both histories share these three helpers: kZHistory with
    // index 0 gives "zHistory.row.0", and kDayCloseHistory gives "dayCloseHistory.row.0".
    return screen + QStringLiteral(".row.") + QString::number(index);
}
inline QString historyEmpty(const QString &screen) {
    return screen + QStringLiteral(".empty");
}
inline QString historyLoading(const QString &screen) {
    return screen + QStringLiteral(".loading");
}

inline const QString kCashierGates = QStringLiteral("cashierGates");

// Some names below begin with the whole of another: "dayClose.start" and "dayClose.startTitle", or
// "dayClose.reconcile" and "dayClose.reconcileCard". A lookup has to compare the full name, as a
// prefix match could return the wrong control.
inline const QString kDayClose = QStringLiteral("dayClose");
inline const QString kDayCloseLoading = QStringLiteral("dayClose.loading");
inline const QString kDayCloseError = QStringLiteral("dayClose.error");
inline const QString kDayCloseRetry = QStringLiteral("dayClose.retry");
inline const QString kDayCloseNotPermitted = QStringLiteral("dayClose.notPermitted");
inline const QString kDayCloseEodHistory = QStringLiteral("dayClose.endOfDayHistory");
inline const QString kDayCloseShiftHistory = QStringLiteral("dayClose.shiftReportHistory");
inline const QString kDayCloseTodaySoFar = QStringLiteral("dayClose.todaySoFar");
// Rows of "Today so far": "dayClose.todaySoFar.<index>".
inline QString todaySoFarRow(int index) {
    // The prefix repeats the value of kDayCloseTodaySoFar, so the two have to change together.
    // Index 0 gives "dayClose.todaySoFar.0".
    return QStringLiteral("dayClose.todaySoFar.") + QString::number(index);
}
inline const QString kDayCloseEndOfDay = QStringLiteral("dayClose.endOfDay");
// The string differs from the constant's own wording here and in a few others, such as
// kDayCloseOpenCard with "dayClose.openShift", so search for both when tracing a control.
inline const QString kDayCloseEndOfDayButton = QStringLiteral("dayClose.closeDay");
inline const QString kDayCloseDayClosed = QStringLiteral("dayClose.dayClosed");
inline const QString kDayCloseDrift = QStringLiteral("dayClose.drift");
inline const QString kDayCloseReprint = QStringLiteral("dayClose.reprintDay");
inline const QString kDayCloseStartTitle = QStringLiteral("dayClose.startTitle");
inline const QString kDayCloseOpeningFloat = QStringLiteral("dayClose.openingFloat");
inline const QString kDayCloseStart = QStringLiteral("dayClose.start");
inline const QString kDayCloseOpenCard = QStringLiteral("dayClose.openShift");
inline const QString kDayCloseSales = QStringLiteral("dayClose.sales");
inline const QString kDayCloseHidden = QStringLiteral("dayClose.figuresHidden");
inline const QString kDayCloseCashIn = QStringLiteral("dayClose.cashIn");
inline const QString kDayCloseCashOut = QStringLiteral("dayClose.cashOut");
inline const QString kDayCloseDrawerLocked = QStringLiteral("dayClose.drawerLocked");
inline const QString kDayCloseXReport = QStringLiteral("dayClose.xReport");
inline const QString kDayCloseCountHint = QStringLiteral("dayClose.countInstruction");
inline const QString kDayCloseCounted = QStringLiteral("dayClose.countedCash");
inline const QString kDayCloseNote = QStringLiteral("dayClose.note");
inline const QString kDayCloseReconcile = QStringLiteral("dayClose.reconcile");
inline const QString kDayCloseReconcileCard = QStringLiteral("dayClose.reconcileCard");
inline const QString kDayCloseClosingFloat = QStringLiteral("dayClose.closingFloat");
inline const QString kDayCloseCashToBank = QStringLiteral("dayClose.cashToBank");
inline const QString kDayCloseCapLine = QStringLiteral("dayClose.capLine");
inline const QString kDayCloseVariance = QStringLiteral("dayClose.variance");
inline const QString kDayCloseCloseShift = QStringLiteral("dayClose.closeShift");

inline const QString kUnbilledDialog = QStringLiteral("unbilledKotDialog");
inline const QString kUnbilledNotNow = QStringLiteral("unbilledKotDialog.notNow");
inline const QString kUnbilledCloseAll = QStringLiteral("unbilledKotDialog.closeAll");
inline const QString kUnbilledList = QStringLiteral("unbilledKotDialog.list");
inline const QString kNoticeDialog = QStringLiteral("noticeDialog");
inline const QString kNoticeOk = QStringLiteral("noticeDialog.ok");

inline const QString kZReport = QStringLiteral("zReport");
inline const QString kZReportPrint = QStringLiteral("zReport.print");
inline const QString kZReportShare = QStringLiteral("zReport.sharePdf");
inline const QString kZReportWhatsApp = QStringLiteral("zReport.whatsApp");
inline const QString kZReportDone = QStringLiteral("zReport.done");
// The sales card; a row's value is "zReport.sales.<label>", e.g. "zReport.sales.Total sales".
inline const QString kZReportSales = QStringLiteral("zReport.sales");
// The label becomes part of the name as it stands, spaces and capitals included, so rewording a
// row's label also changes the name its value is found by.
inline QString zReportSalesValue(const QString &label) {
    return kZReportSales + QLatin1Char('.') + label;
}

}  // namespace features::dayclose::names
