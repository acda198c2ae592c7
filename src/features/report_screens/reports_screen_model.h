#pragma once

// What the Reports screen shows around its figures: the sections present, the period labels,
// the export's period text, the shift bar and the business-day card, as plain values.

#include "core/theme/icon.h"
#include "features/reports/business_day.h"
#include "features/reports/report_period.h"
#include "models/cash_session.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct RestaurantSettings;
class RegionConfig;

namespace features::report_screens {

using features::reports::DateRange;
using features::reports::ReportPeriod;

struct ReportSection {
    Icon::Name icon;
    QString key;
    QString label;
    bool operator==(const ReportSection &) const = default;
};

// The sections in navigation order; "tillcounter" only with counter billing, "online" only when
// the online rule holds.
std::vector<ReportSection> catsFor(bool counterBillingOn, bool onlineRule);
bool counterBillingOn(const RestaurantSettings &settings);
// The UAE, or an online partner among the enabled channels.
bool onlineRuleHolds(const RestaurantSettings &settings);
// The shown key, or the first section's when the shown one is gone.
QString shownSectionKey(const std::vector<ReportSection> &sections, const QString &selected);

inline const std::vector<ReportPeriod> &allPeriods() {
    static const std::vector<ReportPeriod> periods{ReportPeriod::today,       ReportPeriod::yesterday,
                                                   ReportPeriod::week,        ReportPeriod::month,
                                                   ReportPeriod::threeMonths, ReportPeriod::sixMonths,
                                                   ReportPeriod::custom};
    return periods;
}
// The chip label; "Custom" becomes "1 Dec – 5 Dec" once a custom range is set.
QString periodLabel(ReportPeriod period, const std::optional<DateRange> &custom);
// The object-name word of a period ("today", "week", "sixMonths", ...).
QString periodKey(ReportPeriod period);
// "<label>  (<from>)" or "<label>  (<from> – <to>)".
QString exportPeriodText(const QString &label, const DateTime &from, const DateTime &to);
// The first date the custom picker offers: six months back, the calendar way.
QDate customRangeFloor(const DateTime &now);

// ---- shift bar -----------------------------------------------------------------------------

struct ShiftChip {
    QString sessionId;
    QString label;
    bool open = false;
    bool operator==(const ShiftChip &) const = default;
};

// The first day of the bar: today's midnight, or yesterday's for "Yesterday".
DateTime shiftBarDay(ReportPeriod period, const DateTime &now);
// The shifts that overlap the day, earliest opened first.
std::vector<CashSession> shiftsOfDay(const std::vector<CashSession> &shifts, const DateTime &day, const DateTime &now);
// "C<tag> · <W> <n> · <first name>", the name part by opening time without a shift number.
QString shiftChipLabel(const CashSession &shift, const QString &sessionWord);
bool shiftBarShown(const QString &role, ReportPeriod period, size_t shifts, int64_t unassigned);
// "All days" / "All shifts".
QString allShiftsLabel(const QString &sessionWord);
// "No Day (3)" / "No Shift (3)".
QString noShiftLabel(const QString &sessionWord, int64_t unassigned);
QString scopeNotice(const QString &label, bool severalCounters, const QString &sessionWord);

// ---- business-day card -----------------------------------------------------------------------

struct BusinessDayCardText {
    QString badge;  // empty: none
    bool amberBadge = false;
    QString since;
    QString bills;
    bool showOther = false;
};
BusinessDayCardText businessDayCardText(const features::reports::BusinessDaySales &sales);

// ---- shared wording --------------------------------------------------------------------------

// "<n> <noun>" with an "s" unless n is exactly 1.
QString countOf(int64_t n, const QString &noun);
// A whole percent of `part` in `whole`, a half going up; 0 when the whole is not above 0.
int64_t sharePercent(double part, double whole);

}  // namespace features::report_screens
