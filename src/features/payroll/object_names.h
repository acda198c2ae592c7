/*
 * Holds the strings that the payroll widgets carry as Qt object names, so that setting a name and
 * looking it up share one spelling. Fixed controls have constants; controls that repeat per
 * member, date range or salary type have functions that append a key to a fixed prefix. The
 * strings are matched as a whole, so a changed prefix has to be changed in its whole group.
 */
#pragma once

#include <QString>

// The payroll pages' controls, "<screen>.<control>".
namespace features::payroll::names {

// Names the page itself and is also handed to its PageBar.
inline const QString screen = QStringLiteral("attendance");
inline const QString back = QStringLiteral("attendance.back");
inline const QString tabs = QStringLiteral("attendance.tabs");
// The switch's two halves.
inline const QString tabAttendance = QStringLiteral("attendance.tabs.attendance");
inline const QString tabSalary = QStringLiteral("attendance.tabs.salary");
// The staff gate of each tab: ".loading", ".error", ".empty".
inline const QString attendanceTab = QStringLiteral("attendance.attendanceTab");
// Not to be mixed up with tabSalary, which names a half of the switch; this one belongs to the
// content below it.
inline const QString salaryTab = QStringLiteral("attendance.salaryTab");
inline const QString prevDay = QStringLiteral("attendance.prevDay");
inline const QString nextDay = QStringLiteral("attendance.nextDay");
inline const QString date = QStringLiteral("attendance.date");
inline const QString presentLine = QStringLiteral("attendance.presentLine");
// "attendance.mark.<staff id>.<present|half|absent>"
inline QString mark(const QString &staffId, const QString &status) {
    // For staff id "s7" and status "half" this gives "attendance.mark.s7.half". The id goes in
    // unchanged.
    return QStringLiteral("attendance.mark.") + staffId + QLatin1Char('.') + status;
}
inline const QString salaryNote = QStringLiteral("attendance.salaryNote");
// "attendance.salary.<staff id>" and its ".line", ".earned", ".paid", ".third", ".pay", ".advance".
inline QString salaryCard(const QString &staffId) {
    // For "s7" this gives "attendance.salary.s7"; the suffix of a control inside the card is added
    // by the caller, as in "attendance.salary.s7.pay".
    return QStringLiteral("attendance.salary.") + staffId;
}

// The payslip has a root of its own and does not sit under "attendance".
inline const QString payslip = QStringLiteral("payslip");
inline const QString payslipBack = QStringLiteral("payslip.back");
inline const QString payslipWhatsApp = QStringLiteral("payslip.whatsapp");
inline const QString payslipNotFound = QStringLiteral("payslip.notFound");
inline const QString payslipRoleLine = QStringLiteral("payslip.roleLine");
inline const QString payslipPosition = QStringLiteral("payslip.position");
inline const QString payslipPositionAmount = QStringLiteral("payslip.positionAmount");
inline const QString payslipPositionLine = QStringLiteral("payslip.positionLine");
// "payslip.range.thisWeek", ".lastWeek", ".thisMonth", ".custom"
inline QString rangeChip(const QString &key) {
    // The key is not checked: "lastWeek" gives "payslip.range.lastWeek", and a misspelt key gives
    // a name that matches no chip.
    return QStringLiteral("payslip.range.") + key;
}
inline const QString payslipRangeLine = QStringLiteral("payslip.rangeLine");
inline const QString payslipRegister = QStringLiteral("payslip.register");
inline const QString payslipTotals = QStringLiteral("payslip.totals");
inline const QString payslipTotalsRight = QStringLiteral("payslip.totalsRight");
inline const QString payslipPay = QStringLiteral("payslip.pay");
inline const QString payslipHistory = QStringLiteral("payslip.history");
inline const QString payslipNoPayments = QStringLiteral("payslip.noPayments");

// Root name of the pay sheet, set on the sheet widget itself; the names below go to its parts.
inline const QString paySheet = QStringLiteral("paySheet");
inline const QString payTitle = QStringLiteral("paySheet.title");
inline const QString payPending = QStringLiteral("paySheet.pending");
inline const QString payAmount = QStringLiteral("paySheet.amount");
inline const QString payNote = QStringLiteral("paySheet.note");
inline const QString paySave = QStringLiteral("paySheet.save");
inline const QString payError = QStringLiteral("paySheet.error");

inline const QString salaryEditor = QStringLiteral("salaryEditor");
inline const QString salaryEditorAmount = QStringLiteral("salaryEditor.amount");
// "salaryEditor.type.daily", ".weekly", ".monthly"
inline QString salaryType(const QString &type) {
    // "weekly" gives "salaryEditor.type.weekly".
    return QStringLiteral("salaryEditor.type.") + type;
}
inline const QString salaryEditorSave = QStringLiteral("salaryEditor.save");

}  // namespace features::payroll::names
