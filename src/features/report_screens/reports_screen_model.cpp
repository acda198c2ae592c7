/*
 * Decides what the reports screen offers and how its texts read: the sections a restaurant gets,
 * the period labels, the shifts listed for a day and the wording on chips, notices and the
 * business day card. The functions hold no state between calls, and those that work out days take
 * the current time as an argument. Settings become yes/no rules, the rules select sections, and a
 * selected key is then checked against that list. Likewise, a period gives the start of a day,
 * which in turn bounds the shifts that belong to it.
 */
#include "features/report_screens/reports_screen_model.h"

#include "core/printer/ticket_dates.h"
#include "core/region/region_config.h"
#include "models/order_status.h"
#include "models/restaurant_settings.h"

#include <QDate>

#include <cmath>

namespace features::report_screens {

// List order is kept in the result, so "summary" stays first and is what shownSectionKey falls
// back to. The keys identify sections, while titles may vary: "counter" changes its title with
// counter billing but keeps its key.
std::vector<ReportSection> catsFor(bool counterBillingOn, bool onlineRule) {
    std::vector<ReportSection> all{
        {Icon::dashboard, "summary", "Summary"},
        {Icon::showChart, "sales", "Sales Trend"},
        {Icon::restaurant, "items", "Item Wise"},
        {Icon::category, "category", "Category Wise"},
        {Icon::payments, "payment", "Payment Wise"},
        {Icon::accountBalance, "vat", "VAT / Tax"},
        {Icon::shoppingCart, "purchases", "Purchases"},
        {Icon::menuBook, "credit", "Credit Book"},
        {Icon::savings, "pnl", "Profit & Loss"},
        {Icon::deliveryDining, "delivery", "Delivery"},
        {Icon::storefront, "online", "Online Partners"},
        {Icon::pointOfSale, "tillcounter", "Billing Counter"},
        {Icon::store, "counter", counterBillingOn ? "Kitchen Station" : "Counter Wise"},
        {Icon::inventory, "stock", "Stock"},
        {Icon::block, "voids", "Cancelled / Void"},
        {Icon::group, "staff", "Staff Sales"},
        {Icon::ruleFolder, "audit", "Removed & Cancelled"},
        {Icon::receiptLong, "bills", "Bill History"},
    };
    // Two sections are conditional: "tillcounter" needs counter billing and "online" needs the
    // online rule. With both off, 16 of the 18 remain.
    std::vector<ReportSection> present;
    for (auto &section : all) {
        if (section.key == QLatin1String("tillcounter") && !counterBillingOn) continue;
        if (section.key == QLatin1String("online") && !onlineRule) continue;
        present.push_back(std::move(section));
    }
    return present;
}

// A single counter, or a count of zero, is off; billing by counter starts at two.
bool counterBillingOn(const RestaurantSettings &settings) {
    return settings.billingCounters > 1;
}

// The country setting is resolved through RegionConfig before the comparison. For "AE" the rule
// holds whatever channels are enabled; elsewhere one enabled aggregator channel is enough.
bool onlineRuleHolds(const RestaurantSettings &settings) {
    if (RegionConfig::fromCountry(settings.country).country == QLatin1String("AE")) return true;
    for (const QString &channel : settings.enabledChannels)
        if (OrderChannel::aggregators().contains(channel)) return true;
    return false;
}

// Keeps the selection while its section is present. If a settings change removes it, the first
// section takes over, so the result names a listed section unless the list is empty.
QString shownSectionKey(const std::vector<ReportSection> &sections, const QString &selected) {
    for (const auto &section : sections)
        if (section.key == selected) return selected;
    return sections.empty() ? QStringLiteral("summary") : sections.front().key;
}

namespace {
QString dayMonth(const DateTime &when) {
    return ticket_dates::format(when, QStringLiteral("d MMM"));
}
}  // namespace

QString periodLabel(ReportPeriod period, const std::optional<DateRange> &custom) {
    switch (period) {
    case ReportPeriod::today: return QStringLiteral("Today");
    case ReportPeriod::yesterday: return QStringLiteral("Yesterday");
    case ReportPeriod::week: return QStringLiteral("This Week");
    case ReportPeriod::month: return QStringLiteral("This Month");
    case ReportPeriod::threeMonths: return QStringLiteral("3 Months");
    case ReportPeriod::sixMonths: return QStringLiteral("6 Months");
    case ReportPeriod::custom:
        // Custom can be asked for before a range exists, so the range must be tested before it is
        // dereferenced.
        if (!custom) return QStringLiteral("Custom");
        return dayMonth(custom->from) + QStringLiteral(" – ") + dayMonth(custom->to);
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers
    // that check enum switches can flag a newly added period.
    return {};
}

// Unlike periodLabel, the key ignores the chosen dates: two different custom ranges both give
// "custom".
QString periodKey(ReportPeriod period) {
    switch (period) {
    case ReportPeriod::today: return QStringLiteral("today");
    case ReportPeriod::yesterday: return QStringLiteral("yesterday");
    case ReportPeriod::week: return QStringLiteral("week");
    case ReportPeriod::month: return QStringLiteral("month");
    case ReportPeriod::threeMonths: return QStringLiteral("threeMonths");
    case ReportPeriod::sixMonths: return QStringLiteral("sixMonths");
    case ReportPeriod::custom: return QStringLiteral("custom");
    }
    return {};
}

QString exportPeriodText(const QString &label, const DateTime &from, const DateTime &to) {
    const QString pattern = QStringLiteral("d MMM yyyy");
    const QString first = ticket_dates::format(from, pattern);
    // Compares calendar fields, not instants, so 00:00 to 23:59 on one date prints that date once
    // instead of as a range.
    const bool oneDay = from.year() == to.year() && from.month() == to.month() && from.day() == to.day();
    const QString dates = oneDay ? first : first + QStringLiteral(" – ") + ticket_dates::format(to, pattern);
    return label + QStringLiteral("  (") + dates + QLatin1Char(')');
}

// Six calendar months back on the same day number. March 2025 gives month -3, which is September
// 2024; 31 August 2025 gives 31 February, which carries over to 3 March.
QDate customRangeFloor(const DateTime &now) {
    // DateTime::local carries months below 1 and days past the month's end like the calendar.
    const DateTime floor = DateTime::local(now.year(), now.month() - 6, now.day());
    return QDate(floor.year(), floor.month(), floor.day());
}

// Every period except yesterday maps to today. The conversion to local time comes first so that
// the day starts at local midnight.
DateTime shiftBarDay(ReportPeriod period, const DateTime &now) {
    const DateTime today = now.toLocal().startOfDay();
    return period == ReportPeriod::yesterday ? today.addDays(-1) : today;
}

// Keeps shifts that overlap the day, so one running from 22:00 to 02:00 is listed on both dates.
// `day` must be the start of a day, as shiftBarDay returns it.
std::vector<CashSession> shiftsOfDay(const std::vector<CashSession> &shifts, const DateTime &day, const DateTime &now) {
    const DateTime end = day.addDays(1);
    std::vector<CashSession> kept;
    for (const auto &shift : shifts) {
        // A shift still open is treated as lasting until now.
        const DateTime closed = shift.closedAt.value_or(now);
        // Both comparisons are strict: a shift closed exactly at the day's start, or opened
        // exactly at its end, is left out.
        if (shift.openedAt.isBefore(end) && closed.isAfter(day)) kept.push_back(shift);
    }
    // Stable, so shifts opened at the same instant keep their incoming order.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const CashSession &a, const CashSession &b) { return a.openedAt.isBefore(b.openedAt); });
    return kept;
}

// Shift 2 on counter 3 with the word "Shift" reads "C3 · Shift 2", followed by the first word of
// the cashier's name if there is one. A shift numbered below 1 shows its opening time instead.
QString shiftChipLabel(const CashSession &shift, const QString &sessionWord) {
    QString label = shift.shiftNumber >= 1
                        ? sessionWord + QLatin1Char(' ') + QString::number(shift.shiftNumber)
                        : ticket_dates::format(shift.openedAt, QStringLiteral("h:mm AP"));
    const QString counter = shift.counterId.trimmed();
    // A blank counter is counter 1, which carries no tag.
    if (!counter.isEmpty() && counter != QLatin1String("1"))
        label = QStringLiteral("C") + counter + QStringLiteral(" · ") + label;
    const QString cashier = shift.cashierName.trimmed();
    if (!cashier.isEmpty()) label += QStringLiteral(" · ") + cashier.section(QLatin1Char(' '), 0, 0);
    return label;
}

bool shiftBarShown(const QString &role, ReportPeriod period, size_t shifts, int64_t unassigned) {
    if (role != QLatin1String("admin")) return false;
    if (period != ReportPeriod::today && period != ReportPeriod::yesterday) return false;
    // Unassigned entries alone are enough to show the bar, even on a day without shifts.
    return shifts > 0 || unassigned > 0;
}

QString allShiftsLabel(const QString &sessionWord) {
    return QStringLiteral("All ") + sessionWord.toLower() + QLatin1Char('s');
}

QString noShiftLabel(const QString &sessionWord, int64_t unassigned) {
    return QStringLiteral("No ") + sessionWord + QStringLiteral(" (") + QString::number(unassigned) + QLatin1Char(')');
}

QString scopeNotice(const QString &label, bool severalCounters, const QString &sessionWord) {
    const QString list = severalCounters ? QStringLiteral("sales, payments, items, voids, billing counter, purchases and credit book")
                                         : QStringLiteral("sales, payments, items, voids, purchases and credit book");
    return label + QStringLiteral(": ") + list + QStringLiteral(" are scoped to this ") + sessionWord.toLower() +
           QStringLiteral(" (purchases/credit: till-cash only, matching the Z-report) — profit, VAT and expense "
                          "figures stay full-period.");
}

BusinessDayCardText businessDayCardText(const features::reports::BusinessDaySales &sales) {
    BusinessDayCardText text;
    // Overdue is tested first, so a day that is both overdue and past midnight gets the hours
    // badge, the only one marked amber.
    if (sales.overdue()) {
        text.badge = QString::number(sales.hoursOpen()) + QStringLiteral("H — NOT CLOSED");
        text.amberBadge = true;
    } else if (sales.spansMidnight()) {
        text.badge = QStringLiteral("PAST MIDNIGHT");
    }
    text.since = QStringLiteral("Since your last day close · ") +
                 ticket_dates::format(sales.from.toLocal(), QStringLiteral("d MMM, h:mm AP"));
    text.bills = countOf(sales.billCount, QStringLiteral("bill"));
    // Amounts within half a hundredth of zero count as none, which hides floating-point residue; a
    // negative amount such as -0.01 still shows.
    text.showOther = sales.other > 0.005 || sales.other < -0.005;
    return text;
}

// Only exactly 1 is singular, so zero gives "0 bills". The noun must form its plural with a plain
// "s".
QString countOf(int64_t n, const QString &noun) {
    return QString::number(n) + QLatin1Char(' ') + noun + (n == 1 ? QString() : QStringLiteral("s"));
}

int64_t sharePercent(double part, double whole) {
    // Written as a negation so that a NaN whole also returns 0, along with zero and negative
    // totals.
    if (!(whole > 0)) return 0;
    // Rounds halves up: 1 of 8 is 12.5 and gives 13. Shares are rounded one by one, so a column of
    // them need not add up to 100.
    return static_cast<int64_t>(std::floor(part / whole * 100 + 0.5));
}

}  // namespace features::report_screens
