#pragma once

// The rows of the end-of-day and Z-report histories and the inputs of the Z report a tap
// opens. Pure.

#include "models/cash_session.h"
#include "models/day_close.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class RegionConfig;

namespace features::dayclose {

// How a variance reads: balanced (within 0.005 of zero), over or short.
enum class VarianceTone { balanced, over, shortfall };
VarianceTone varianceTone(double variance);

// ---- end-of-day history -----------------------------------------------------------------------

// Newest date first; the same date by the later close first.
void sortDayCloses(std::vector<DayClose> &days);
QString dayCloseTitle(const DayClose &day);
QString dayCloseSubtitle(const DayClose &day);
// "+" for a variance of 0 or more, then the amount in the region's money text.
QString dayCloseVarianceText(const DayClose &day, const RegionConfig &region);
// The start of the day's report period: its date, else its opening time.
DateTime dayReportStart(const DayClose &day);
inline const QString kNoDayClosesText = QStringLiteral("No day closed yet.\nRun End of Day and it will appear here.");

// ---- Z-report history -------------------------------------------------------------------------

// The closed shifts among the sessions read, in their order.
std::vector<CashSession> closedShifts(std::vector<CashSession> sessions);
// "C2 · Shift 3", "C2", "Shift 3", or empty for no badge.
QString shiftBadge(const CashSession &session, const RegionConfig &region);
QString shiftTitle(const CashSession &session);
QString shiftSubtitle(const CashSession &session);
QString shiftStatusText(const CashSession &session, const RegionConfig &region);
inline const QString kNoClosedShiftsText =
    QStringLiteral("No closed sessions yet.\nClose a day and its Z-report will appear here.");

// ---- what a tap hands to the Z report screen --------------------------------------------------

// The shift (or the whole day as one shift) carries every sales figure the report shows.
struct ZReportInputs {
    CashSession session;
    bool isDayReport = false;
    int64_t shiftCount = 0;
    ZReportData data;
};

// The report of a day close over the shifts read for it, with its figures given.
ZReportInputs dayReportInputs(const DayClose &day, const std::vector<CashSession> &shifts, ZReportData data);
ZReportInputs shiftReportInputs(const CashSession &session, ZReportData data);

}  // namespace features::dayclose
