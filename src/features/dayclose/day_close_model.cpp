/*
 * Turns the signed-in user, the current shift, today's closes and the typed figures into what the
 * cash screen shows. Without an open shift, noShiftViewOf() starts from pendingShifts(), and the
 * same pending list later feeds todaySoFarOf(). With one, openShiftViewOf() settles expected cash,
 * count and variance once and passes them to reconcileRows() and closingFloatOf(), so the cards
 * agree on one count. The functions keep no state between calls.
 */
#include "features/dayclose/day_close_model.h"

#include "core/billing/series_labels.h"
#include "core/printer/ticket_dates.h"
#include "core/region/region_config.h"

#include <QSet>

#include <algorithm>

namespace features::dayclose {

namespace {

constexpr double kHalfHundredth = 0.005;

QString roleOf(const std::optional<AuthSession> &user) {
    return user ? user->role : QString();
}

QString timeOf(const DateTime &when) {
    return ticket_dates::format(when.toLocal(), QStringLiteral("hh:mm AP"));
}

}  // namespace

bool canManageCash(const std::optional<AuthSession> &user) {
    const QString role = roleOf(user);
    return role == QLatin1String("admin") || role == QLatin1String("cashier") || role == QLatin1String("manager");
}

// With no shift open only the user's own role counts. With one open, a manager is blind too if a
// cashier opened it.
bool isBlindMode(const std::optional<AuthSession> &user, const std::optional<CashSession> &open) {
    if (roleOf(user) == QLatin1String("cashier")) return true;
    return open && open->cashierRole == QLatin1String("cashier");
}

// The order matters: a failed or unfinished load is reported before the permission is looked at. A
// null pointer means nothing has loaded yet, while a pointer to an empty optional means it loaded
// and no shift is open.
DayCloseBody dayCloseBodyFor(const CurrentShift &current, bool canManage) {
    if (current.hasError()) return DayCloseBody::error;
    const std::optional<CashSession> *session = current.latestOrNull();
    if (!session) return DayCloseBody::loading;
    if (!canManage) return DayCloseBody::notPermitted;
    return *session ? DayCloseBody::openShift : DayCloseBody::start;
}

QString dayCloseTitle(const RegionConfig &region) {
    return QStringLiteral("Cash / %1 Close").arg(region.sessionNoun());
}

// Collects the ids that the day closes already name, then keeps closed shifts outside that set. A
// shift still open is left out, and shifts with the same opening time keep their incoming order.
std::vector<CashSession> pendingShifts(const std::vector<DayClose> &dayCloses, const std::vector<CashSession> &shifts) {
    QSet<QString> filed;
    for (const DayClose &day : dayCloses)
        for (const QString &id : day.shiftIds) filed.insert(id);
    std::vector<CashSession> pending;
    for (const CashSession &s : shifts)
        if (s.status == QLatin1String("closed") && !filed.contains(s.sessionId)) pending.push_back(s);
    std::stable_sort(pending.begin(), pending.end(),
                     [](const CashSession &a, const CashSession &b) { return a.openedAt.isBefore(b.openedAt); });
    return pending;
}

NoShiftView noShiftViewOf(const std::vector<DayClose> &dayCloses, const std::vector<CashSession> &shifts,
                          const ActiveCounter &counter, bool blind, const RegionConfig &region) {
    NoShiftView view;
    view.pending = pendingShifts(dayCloses, shifts);
    if (!dayCloses.empty()) view.lastDayClose = dayCloses.front();
    // With counters switched off, every pending shift counts as this counter's.
    for (const CashSession &s : view.pending)
        if (!counter.enabled || s.effectiveCounterId() == counter.counterId) ++view.counterPending;
    std::optional<DateTime> latestOpening;
    for (const CashSession &s : shifts)
        if (!latestOpening || s.openedAt.isAfter(*latestOpening)) latestOpening = s.openedAt;
    // The day counts as closed when its last close is later than the latest opening. A close at
    // 22:00 after openings at 09:00 and 17:00 closes the day; a shift opened at 22:30 makes it
    // open again. With no shifts at all, the close alone is enough.
    view.dayClosed = view.lastDayClose && (!latestOpening || view.lastDayClose->closedAt.isAfter(*latestOpening));
    view.showTodaySoFar = !blind && !view.pending.empty();
    view.showDayClosed = !blind && view.pending.empty() && view.dayClosed;
    const QString noun = region.sessionNoun();
    // Two pending shifts at this counter give "Open Shift 3" when the region's noun is "Shift";
    // with none, the plain start wording is used.
    const int64_t n = view.counterPending;
    view.startTitle = n > 0 ? QStringLiteral("Open %1 %2").arg(noun).arg(n + 1) : QStringLiteral("Start the ") + noun;
    view.startButton = n > 0 ? QStringLiteral("Start %1 %2").arg(noun).arg(n + 1) : QStringLiteral("Start ") + noun;
    return view;
}

QString startExplainer(const RegionConfig &region) {
    return QStringLiteral("Enter the cash already in the drawer at the start of the %1 (opening float).")
        .arg(region.sessionNoun().toLower());
}

QString dayStartedText(const RegionConfig &region, int64_t shiftNumber, const QString &amountText) {
    return QStringLiteral("%1 %2 started with float %3.").arg(region.sessionNoun()).arg(shiftNumber).arg(amountText);
}

QString dayNotStartedText(const RegionConfig &region) {
    return QStringLiteral("A %1 is already open (or offline). Pull to refresh.").arg(region.sessionNoun().toLower());
}

TodaySoFar todaySoFarOf(const std::vector<CashSession> &pending, const RegionConfig &region) {
    TodaySoFar today;
    const QString noun = region.sessionNoun();
    const auto k = int64_t(pending.size());
    today.closedText = QStringLiteral("%1 %2%3 closed").arg(k).arg(noun.toLower(), k == 1 ? QString() : "s");
    int position = 0;
    for (const CashSession &s : pending) {
        ++position;
        today.netSales += s.totalSales;
        const QString tag = counterTagOf(s.effectiveCounterId());
        // A shift without a number of its own (below 1) takes its place in the list, so an
        // unnumbered shift in second place shows as 2.
        const int64_t number = s.shiftNumber < 1 ? position : s.shiftNumber;
        TodayRow row;
        row.chip = (tag.isEmpty() ? QString() : QStringLiteral("C%1 · ").arg(tag)) + noun + QLatin1Char(' ') +
                   QString::number(number);
        row.line = timeOf(s.openedAt);
        if (s.closedAt) row.line += QStringLiteral(" – ") + timeOf(*s.closedAt);
        row.line += QStringLiteral("  ·  ") + s.cashierName;
        row.totalSales = s.totalSales;
        today.rows.push_back(row);
    }
    return today;
}

// Works on a copy, so the session passed in keeps its stored figures.
CashSession workingCopy(const CashSession &session, double cashSales, const TillSpend &till) {
    return session.copyWith(tillChanges(cashSales, till));
}

// Cash in and cash out get a row only above zero. Expected cash and variance are taken as given,
// not added up again from the rows, so the caller must pass figures that belong to this working
// copy.
FigureRows reconcileRows(const CashSession &working, double expectedCash, double count, double variance,
                         const RegionConfig &region) {
    FigureRows rows{FigureRow::money(QStringLiteral("Opening float"), working.openingFloat),
                    FigureRow::money(QStringLiteral("+ Cash sales"), working.cashSales)};
    const double paidIn = working.totalPaidIn();
    const double paidOut = working.totalPaidOut();
    if (paidIn > 0) rows.push_back(FigureRow::money(QStringLiteral("+ Cash in"), paidIn));
    if (paidOut > 0) rows.push_back(FigureRow::money(QStringLiteral("- Cash out"), paidOut));
    for (const DrawerLine &line : working.tillDrawerLines()) rows.push_back(FigureRow::money(line.label, line.amount));
    rows.push_back(FigureRow::divider());
    rows.push_back(FigureRow::money(QStringLiteral("Expected cash"), expectedCash, true));
    rows.push_back(FigureRow::money(QStringLiteral("Counted cash"), count));
    rows.push_back(FigureRow::divider());
    rows.push_back(varianceRow(QStringLiteral("Variance"), variance, region, true));
    return rows;
}

// A count of 5400 with a float of 1000 sends 4400 to the bank. With a count of 800 the bank gets 0
// and the cap line appears, but closingFloat in the view stays at 1000.
ClosingFloatView closingFloatOf(const CashSession &session, std::optional<double> typedClosingFloat, double count,
                                const RegionConfig &region) {
    ClosingFloatView view;
    view.closingFloat = std::max(0.0, typedClosingFloat.value_or(session.openingFloat));
    view.cashToBank = std::max(0.0, count - view.closingFloat);
    if (view.closingFloat > count + kHalfHundredth)
        view.capLine = QStringLiteral("Closing float is more than the counted cash — it will be capped at %1 on close.")
                           .arg(region.money(count));
    return view;
}

OpenShiftView openShiftViewOf(const OpenShiftInputs &in, const RegionConfig &region) {
    OpenShiftView v;
    const CashSession &s = in.session;
    const QString noun = region.sessionNoun();
    v.openTitle = s.shiftNumber < 1 ? noun + QStringLiteral(" is OPEN")
                                    : QStringLiteral("%1 %2 is OPEN").arg(noun).arg(s.shiftNumber);
    v.openSubtitle = s.cashierName + QStringLiteral(" · float ") + region.money(s.openingFloat);
    v.expectedCash = s.expectedCashNow(in.sales.cashSales, in.till.spend);
    v.working = workingCopy(s, in.sales.cashSales, in.till);
    // A stored count locks the page only in blind mode, whereas drawerLocked below follows the
    // stored count in either mode.
    v.locked = in.blind && s.countedAt.has_value();
    v.showFigures = in.revealed || v.locked;
    // Once locked, the stored count wins over whatever is in the field.
    v.count = v.locked ? std::optional<double>(s.countedCash) : in.typedCount;
    // Counted minus expected: 5400 counted against 5500 expected is -100, a shortage. Without a
    // count the variance stays 0.
    v.variance = v.count ? *v.count - v.expectedCash : 0;
    v.showSales = !in.blind || v.showFigures;
    if (v.showSales) v.sales = salesRows(in.sales, in.sales.totalSales(), region, false);
    v.paidIn = s.totalPaidIn();
    v.paidOut = s.totalPaidOut();
    v.drawerLocked = s.countedAt.has_value();
    v.showXReport = !in.blind;
    if (v.locked)
        v.countInstruction = QStringLiteral("Count locked. The variance is shown below — it can't be changed.");
    else if (in.blind)
        v.countInstruction = QStringLiteral(
            "Count the actual cash in the drawer and enter it. On Reconcile the "
            "variance is shown and the count LOCKS — it can't be changed after.");
    else
        v.countInstruction = QStringLiteral(
            "Count the actual cash in the drawer and enter it. The expected amount "
            "stays hidden until you do — so the count is honest.");
    if (v.showFigures) {
        const double count = v.count.value_or(0);
        v.reconcile = reconcileRows(v.working, v.expectedCash, count, v.variance, region);
        v.closing = closingFloatOf(s, in.typedClosingFloat, count, region);
    }
    v.closeLabel = QStringLiteral("Close %1 & Print %2")
                       .arg(noun, region.country == QLatin1String("AE") ? QStringLiteral("Shift Report")
                                                                        : QStringLiteral("Z-Report"));
    v.reconcileEnabled = in.typedCount.has_value() && !in.busy;
    return v;
}

// An empty text does not parse, nor does "1.2.3", although kAmountPattern lets it be typed.
std::optional<double> typedAmount(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

QString lockQuestion(const QString &typedCountText) {
    return QStringLiteral("Reconcile with %1? The count locks and can't be changed after this.").arg(typedCountText);
}

}  // namespace features::dayclose
