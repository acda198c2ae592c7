#pragma once

// The object names of the cash-session screens' controls, for tests and for driving them.

#include <QString>

namespace features::dayclose::names {

inline const QString kStartGate = QStringLiteral("startShiftGate");
inline const QString kStartFloat = QStringLiteral("startShiftGate.openingFloat");
inline const QString kStartButton = QStringLiteral("startShiftGate.start");

inline const QString kSignIn = QStringLiteral("staffShiftSignIn");
inline const QString kSignInOwner = QStringLiteral("staffShiftSignIn.owner");
// One chip per candidate: "staffShiftSignIn.staff.<id>".
inline QString signInStaff(const QString &id) {
    return QStringLiteral("staffShiftSignIn.staff.") + id;
}
inline const QString kSignInPin = QStringLiteral("staffShiftSignIn.pin");
inline const QString kSignInVerified = QStringLiteral("staffShiftSignIn.verified");
inline const QString kSignInNoPin = QStringLiteral("staffShiftSignIn.noPin");

inline const QString kCounterPick = QStringLiteral("counterPickGate");
// One chip per counter: "counterPickGate.counter.<n>".
inline QString counterChip(const QString &id) {
    return QStringLiteral("counterPickGate.counter.") + id;
}
inline const QString kCounterPickContinue = QStringLiteral("counterPickGate.continueAsCounterOne");
inline const QString kCounterPickBusy = QStringLiteral("counterPickGate.busy");

inline const QString kCashInOut = QStringLiteral("cashInOutDialog");
inline const QString kCashInOutAmount = QStringLiteral("cashInOutDialog.amount");
inline const QString kCashInOutReason = QStringLiteral("cashInOutDialog.reason");
inline const QString kCashInOutCancel = QStringLiteral("cashInOutDialog.cancel");
inline const QString kCashInOutSave = QStringLiteral("cashInOutDialog.save");

inline const QString kDayCloseHistory = QStringLiteral("dayCloseHistory");
inline const QString kZHistory = QStringLiteral("zHistory");
// Rows: "<screen>.row.<index>"; the empty text "<screen>.empty"; the spinner "<screen>.loading".
inline QString historyRow(const QString &screen, int index) {
    return screen + QStringLiteral(".row.") + QString::number(index);
}
inline QString historyEmpty(const QString &screen) {
    return screen + QStringLiteral(".empty");
}
inline QString historyLoading(const QString &screen) {
    return screen + QStringLiteral(".loading");
}

inline const QString kCashierGates = QStringLiteral("cashierGates");

}  // namespace features::dayclose::names
