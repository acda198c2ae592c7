#pragma once

// The figures and texts of the shift close and the X report. Pure.

#include "features/dayclose/session_figures.h"
#include "models/auth_session.h"
#include "models/cash_session.h"

#include <QString>

#include <optional>

class RegionConfig;

namespace features::dayclose {

// The start of the bills the close pulls: 24 hours before the opening, at least 49 hours back.
DateTime closeBillsSince(const DateTime &openedAt, const DateTime &now);
// The trimmed name, else the role, else "admin".
QString closedByOf(const std::optional<AuthSession> &user);

struct CloseFigures {
    SessionSales sales;
    TillSpend till;
    double count = 0;
    std::optional<double> typedClosingFloat;
    QString closedBy;
    QString note;
    DateTime closedAt;
};
// The session as it is filed at the close.
CashSession closedCopy(const CashSession &session, const CloseFigures &figures);
// The open session with fresh figures for the X report; its custom sales stay as stored.
CashSession xReportCopy(const CashSession &session, const SessionSales &sales, const TillSpend &till);

QString payLaterOpenText(int64_t count);
// The one sentence of bills rung with no open shift, for the close and the day close notes.
QString noShiftSentence(const BillTally &unassigned, const RegionConfig &region);
QString unassignedNoteText(const BillTally &unassigned, const RegionConfig &region);
QString billsAfterCountText(const BillTally &later, const RegionConfig &region);
QString tillChangedText(double change, const RegionConfig &region);
// Whether money out of the till moved more than half a hundredth since the count.
bool tillChangedSinceCount(const CashSession &session, double tillNow);

inline const QString kNoBillsTitle = QStringLiteral("No bills for this shift");
inline const QString kNoBillsText = QStringLiteral(
    "This device has no bills for the shift. Closing now records ZERO sales for it, and that figure is frozen.\n\n"
    "If sales were rung on another device, close from that device or reconnect and try again.");
inline const QString kRecountTitle = QStringLiteral("Count the drawer again");
inline const QString kEnterCountText = QStringLiteral("Enter the counted cash first.");
inline const QString kCloseRefusedText = QStringLiteral("Could not close (already closed / offline). Refresh.");
inline const QString kXReportSentText = QStringLiteral("X-Report sent to the printer");
inline const QString kPrintFailedText = QStringLiteral("Print failed — check the printer.");

}  // namespace features::dayclose
