#pragma once

// What the "Cash / Day Close" screen shows: which body, blind mode, the start card over the
// closed shifts not filed yet, "Today so far", the open shift's cards and the count. Pure.

#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/figure_rows.h"
#include "features/dayclose/session_figures.h"
#include "features/dayclose/shift_gate_model.h"
#include "models/auth_session.h"

#include <QString>

#include <optional>
#include <vector>

class RegionConfig;

namespace features::dayclose {

enum class DayCloseBody { loading, error, notPermitted, start, openShift };

// The owner ("admin"), a manager or a cashier; nobody else, nor nobody signed in.
bool canManageCash(const std::optional<AuthSession> &user);
// A cashier signed in, or this counter's open shift opened by a cashier.
bool isBlindMode(const std::optional<AuthSession> &user, const std::optional<CashSession> &open);
// A value kept through a reload counts as that value; an error without one is the error body.
DayCloseBody dayCloseBodyFor(const CurrentShift &current, bool canManage);

QString dayCloseTitle(const RegionConfig &region);
inline const QString kLoadErrorText = QStringLiteral("Could not load the cash session.\nCheck your connection.");
inline const QString kNotPermittedText =
    QStringLiteral("Only the owner, a manager or a cashier can open or close the day.");

// ---- no open shift ----------------------------------------------------------------------------

// Today's closed shifts that no day close files yet, earliest opening first.
std::vector<CashSession> pendingShifts(const std::vector<DayClose> &dayCloses, const std::vector<CashSession> &shifts);

struct NoShiftView {
    std::vector<CashSession> pending;  // every counter's
    int64_t counterPending = 0;        // this counter's (n)
    std::optional<DayClose> lastDayClose;
    bool dayClosed = false;
    bool showTodaySoFar = false;  // with the end-of-day card
    bool showDayClosed = false;
    QString startTitle;
    QString startButton;
};
// `dayCloses` newest first, as the provider gives them.
NoShiftView noShiftViewOf(const std::vector<DayClose> &dayCloses, const std::vector<CashSession> &shifts,
                          const ActiveCounter &counter, bool blind, const RegionConfig &region);
QString startExplainer(const RegionConfig &region);
QString dayStartedText(const RegionConfig &region, int64_t shiftNumber, const QString &amountText);
QString dayNotStartedText(const RegionConfig &region);

struct TodayRow {
    QString chip;  // "C2 · Shift 3", "Day 1"
    QString line;  // "09:30 AM – 05:30 PM  ·  Meera"
    double totalSales = 0;
    bool operator==(const TodayRow &) const = default;
};
struct TodaySoFar {
    QString closedText;  // "2 shifts closed"
    double netSales = 0;
    std::vector<TodayRow> rows;
};
TodaySoFar todaySoFarOf(const std::vector<CashSession> &pending, const RegionConfig &region);

// ---- the open shift ---------------------------------------------------------------------------

struct OpenShiftInputs {
    CashSession session;
    SessionSales sales;
    TillSpend till;
    bool blind = false;
    bool revealed = false;
    std::optional<double> typedCount;
    std::optional<double> typedClosingFloat;
    bool busy = false;
};

struct ClosingFloatView {
    double closingFloat = 0;
    double cashToBank = 0;
    QString capLine;  // empty unless the float exceeds the count
};

struct OpenShiftView {
    QString openTitle;
    QString openSubtitle;  // "<cashier> · float <amount>"
    bool showSales = false;
    FigureRows sales;
    double paidIn = 0;
    double paidOut = 0;
    bool drawerLocked = false;  // counted: no Cash In / Cash Out
    bool showXReport = false;
    bool locked = false;  // blind and counted: the count comes from the cloud
    QString countInstruction;
    bool showFigures = false;
    double expectedCash = 0;
    std::optional<double> count;
    double variance = 0;
    CashSession working;
    FigureRows reconcile;
    ClosingFloatView closing;
    QString closeLabel;
    bool reconcileEnabled = false;
};
OpenShiftView openShiftViewOf(const OpenShiftInputs &in, const RegionConfig &region);

// The open shift with the live cash sales and till figures.
CashSession workingCopy(const CashSession &session, double cashSales, const TillSpend &till);
FigureRows reconcileRows(const CashSession &working, double expectedCash, double count, double variance,
                         const RegionConfig &region);
// The closing float typed (else the opening float), never below 0, and what goes to the bank.
ClosingFloatView closingFloatOf(const CashSession &session, std::optional<double> typedClosingFloat, double count,
                                const RegionConfig &region);

// A typed amount: the trimmed text as a number, none when it does not parse.
std::optional<double> typedAmount(const QString &text);
inline const QString kAmountPattern = QStringLiteral("[0-9.]*");

inline const QString kFiguresHiddenText =
    QStringLiteral("Totals stay hidden until you count the drawer and reconcile — so the count is honest.");
inline const QString kDrawerLockedText =
    QStringLiteral("Drawer locked — the count is committed. Cash In/Out reopens with the next shift.");
inline const QString kLockFailedText = QStringLiteral("Could not lock the count — check your connection.");
QString lockQuestion(const QString &typedCountText);

}  // namespace features::dayclose
