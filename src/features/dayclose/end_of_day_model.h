#pragma once

// The end-of-day card, the day-closed card with its drift notice, and the texts of the
// end-of-day guards. Pure.

#include "features/dayclose/figure_rows.h"
#include "features/dayclose/session_figures.h"
#include "models/bill.h"
#include "models/day_close.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class RegionConfig;

namespace features::dayclose {

// "<yyyy>-<MM>-<dd>" of the first shift's opening (today when there is none).
QString businessDateKey(const std::vector<CashSession> &shifts, const DateTime &now);

struct EndOfDayCard {
    QString line;  // "Consolidate today’s 2 shifts into one final report."
    FigureRows rows;
    QString varianceText;
    VarianceTone tone = VarianceTone::balanced;
};
EndOfDayCard endOfDayCardOf(const std::vector<CashSession> &pending, const DateTime &now, const RegionConfig &region);

struct DayClosedCard {
    double totalSales = 0;
    QString line;
    QString drift;  // empty: the frozen figures still hold
};
DayClosedCard dayClosedCardOf(const DayClose &day, const LiveSales &live, const RegionConfig &region);
QString driftNoticeText(const DayClose &day, const LiveSales &live, const RegionConfig &region);

QString pendingBillsText(const std::vector<std::shared_ptr<Bill>> &pending, const RegionConfig &region);
QString closedSeatsNoteText(int64_t count);
QString noShiftBillsText(const BillTally &unassigned, const RegionConfig &region);
// Whole calendar days from the first shift's opening date to today's date.
int daysSinceFirst(const std::vector<CashSession> &pending, const DateTime &now);
QString multiDayText(const std::vector<CashSession> &pending, int days);
QString multiDayButton(int64_t count);
QString openCountersText(const QStringList &counterIds);
QString stuckLocksTitle(const QStringList &counterIds);
QString stuckLocksText(const QStringList &counterIds);

inline const QString kOrdersLoadingText = QStringLiteral("Still loading the kitchen orders — try again in a moment.");
inline const QString kMultiDayTitle = QStringLiteral("Close more than one day?");
inline const QString kOpenCounterTitle = QStringLiteral("A counter is still open");
inline const QString kDayNotClosedText =
    QStringLiteral("Could not close the day — a shift may still be open, no shift closed today, or you are offline.");
inline const QString kNothingToCloseText = QStringLiteral(
    "Nothing to close yet — no shift has been closed on any counter. Close each counter's shift first, then End of "
    "Day.");
inline const QString kMarkFailedText = QStringLiteral(
    "Day closed. This till is up to date, but the other tills will only start their new day once this device is "
    "back online.");

}  // namespace features::dayclose
