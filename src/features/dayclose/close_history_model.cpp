/*
 * Turns stored day closes and shifts into the titles, badges, order and report inputs the two
 * history lists need. The functions keep no state; they work on the rows and the region handed to
 * them. The day's title and report start both read the stored date text through dateOf, and each
 * has its own fallback when that text is no date. The last two functions pack a row and its
 * ready-made figures into the ZReportInputs a tap hands on.
 */
#include "features/dayclose/close_history_model.h"

#include "core/billing/series_labels.h"
#include "core/printer/ticket_dates.h"
#include "core/region/region_config.h"

#include <algorithm>
#include <cmath>

namespace features::dayclose {

namespace {

// The limit itself lies outside the balanced range: 0.004 reads as balanced, -0.01 as a shortfall.
constexpr double kBalanced = 0.005;

std::optional<DateTime> dateOf(const DayClose &day) {
    const std::optional<DateTime> parsed = DateTime::tryParse(day.date);
    if (!parsed) return std::nullopt;
    return parsed->toLocal();
}

QString billsPart(int64_t billCount) {
    // Zero bills add nothing, so a subtitle then ends after the shift count or the cashier's name.
    return billCount >= 1 ? QStringLiteral(" · %1 bills").arg(billCount) : QString();
}

}  // namespace

VarianceTone varianceTone(double variance) {
    if (std::abs(variance) < kBalanced) return VarianceTone::balanced;
    return variance > 0 ? VarianceTone::over : VarianceTone::shortfall;
}

void sortDayCloses(std::vector<DayClose> &days) {
    std::stable_sort(days.begin(), days.end(), [](const DayClose &a, const DayClose &b) {
        // Dates are compared as text, which gives newest first for a year-first form such as
        // 2024-03-10 over 2024-03-09.
        if (a.date != b.date) return a.date > b.date;
        return a.closedAt.isAfter(b.closedAt);
    });
}

QString dayCloseTitle(const DayClose &day) {
    const std::optional<DateTime> date = dateOf(day);
    // Text that does not parse is shown as stored, without the closing time.
    if (!date) return day.date;
    return ticket_dates::format(*date, QStringLiteral("ddd d MMM yyyy")) + QStringLiteral(" · ") +
           ticket_dates::format(day.closedAt.toLocal(), QStringLiteral("hh:mm AP"));
}

QString dayCloseSubtitle(const DayClose &day) {
    QString text = QStringLiteral("%1 shift").arg(day.shiftCount);
    if (day.shiftCount != 1) text += QLatin1Char('s');
    return text + billsPart(day.billCount);
}

QString dayCloseVarianceText(const DayClose &day, const RegionConfig &region) {
    return (day.variance >= 0 ? QStringLiteral("+") : QString()) + region.money(day.variance);
}

DateTime dayReportStart(const DayClose &day) {
    return dateOf(day).value_or(day.openedAt);
}

std::vector<CashSession> closedShifts(std::vector<CashSession> sessions) {
    // Any status other than "open" counts as closed.
    std::erase_if(sessions, [](const CashSession &s) { return s.status == QStringLiteral("open"); });
    return sessions;
}

QString shiftBadge(const CashSession &session, const RegionConfig &region) {
    const QString tag = counterTagOf(session.effectiveCounterId());
    const QString number = session.shiftNumber < 1
                               ? QString()
                               : region.sessionNoun() + QLatin1Char(' ') + QString::number(session.shiftNumber);
    // Tag 2 with shift number 3 gives both parts; a shift number below 1 leaves "C2", and an empty
    // tag leaves the number part, which may be empty too.
    if (tag.isEmpty()) return number;
    if (number.isEmpty()) return QStringLiteral("C") + tag;
    return QStringLiteral("C%1 · %2").arg(tag, number);
}

QString shiftTitle(const CashSession &session) {
    return ticket_dates::format(session.openedAt.toLocal(), QStringLiteral("ddd d MMM · hh:mm AP"));
}

QString shiftSubtitle(const CashSession &session) {
    return (session.cashierName.isEmpty() ? QStringLiteral("—") : session.cashierName) + billsPart(session.billCount);
}

QString shiftStatusText(const CashSession &session, const RegionConfig &region) {
    switch (varianceTone(session.variance)) {
        case VarianceTone::balanced:
            return QStringLiteral("Balanced");
        case VarianceTone::over:
            return QStringLiteral("Over ") + region.money(std::abs(session.variance));
        case VarianceTone::shortfall:
            // Leaves the switch for the return below it, so the function returns a text on every
            // path.
            break;
    }
    return QStringLiteral("Short ") + region.money(std::abs(session.variance));
}

ZReportInputs dayReportInputs(const DayClose &day, const std::vector<CashSession> &shifts, ZReportData data) {
    // The till figures are filled in from the shifts before the day becomes a session, because the
    // report takes its sales figures from that session.
    const DayClose filled = day.withTillFrom(shifts);
    ZReportInputs in;
    in.session = filled.toSyntheticSession();
    in.isDayReport = true;
    in.shiftCount = filled.shiftCount;
    in.data = std::move(data);
    return in;
}

ZReportInputs shiftReportInputs(const CashSession &session, ZReportData data) {
    ZReportInputs in;
    in.session = session;
    in.data = std::move(data);
    return in;
}

}  // namespace features::dayclose
