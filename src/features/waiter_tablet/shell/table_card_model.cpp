/*
 * Holds the card's rules that need no widget: where the seats stand, which grid a width gets, and
 * which label, colour and button follow from a table's state. The functions keep no state of their
 * own. tableButtonText asks tableButtonFor for the kind, so a button's words and its look cannot
 * disagree.
 */
#include "features/waiter_tablet/shell/table_card_model.h"

#include "core/theme/app_colors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace features::waiter_tablet {

using waiter::TableStatus;

SeatRing seatRing(double side, int64_t totalSeats, bool anySeatBusy) {
    SeatRing ring;
    if (side <= 0) return ring;
    const int n = int(std::clamp<int64_t>(totalSeats, 2, 10));
    const double s = std::sin(std::numbers::pi / n);
    const double h = side / 2;
    // Neighbouring centres lie 2rs apart and should leave a gap of 2 between seats; with r = h -
    // d/2 - 4 that solves to this d. Side 200 and 10 seats: s is 0.309 and d about 43.8.
    ring.seatDiameter = std::clamp(((h - 4) * 2 * s - 2) / (s + 1), 24.0, 52.0);
    ring.tableDiameter = std::clamp(0.28 * side, 40.0, 72.0);
    const double d = ring.seatDiameter;
    double r = h - d / 2 - 4;
    if (anySeatBusy) r -= 2;
    // The gap between seats wins over the margin, so the 2 taken off for pulsing seats takes
    // effect only where the cap of 52 left the ring some slack.
    ring.radius = std::max(r, (d + 2) / (2 * s));
    for (int i = 1; i <= n; ++i) {
        // The quarter turn taken off puts seat 1 at the top; y grows downwards, so four seats run
        // top, right, bottom, left.
        const double angle = 2 * std::numbers::pi * (i - 1) / n - std::numbers::pi / 2;
        ring.seatCentres.emplace_back(h + ring.radius * std::cos(angle), h + ring.radius * std::sin(angle));
    }
    return ring;
}

GridShape gridShapeFor(int width) {
    if (width >= 1024) return {4, 20, 24, 0.8, false};
    if (width >= 640) return {3, 16, 20, 0.72, false};
    return {2, 10, 12, 0.62, true};
}

QString tableStatusLabel(TableStatus status) {
    switch (status) {
    case TableStatus::free: return QStringLiteral("AVAILABLE");
    case TableStatus::occupied: return QStringLiteral("OCCUPIED");
    case TableStatus::running: return QStringLiteral("RUNNING ORDER");
    case TableStatus::cooking: return QStringLiteral("COOKING");
    case TableStatus::ready: return QStringLiteral("FOOD READY");
    case TableStatus::served: return QStringLiteral("SERVED");
    case TableStatus::reserved: return QStringLiteral("RESERVED");
    }
    return {};
}

QColor tableStatusColour(TableStatus status) {
    switch (status) {
    case TableStatus::free: return AppColors::neonGreen();
    case TableStatus::occupied: return AppColors::amber();
    case TableStatus::running: return AppColors::cyan();
    case TableStatus::cooking: return AppColors::orange();
    case TableStatus::ready: return AppColors::secondary();
    case TableStatus::served: return AppColors::cardBlue();
    case TableStatus::reserved: return AppColors::violet();
    }
    return AppColors::neonGreen();
}

bool seatPulses(TableStatus status) {
    return status == TableStatus::ready || status == TableStatus::cooking || status == TableStatus::running;
}

TableButton tableButtonFor(const waiter::TableSummary &summary) {
    if (summary.status == TableStatus::ready) return TableButton::serveNow;
    // A table whose status is free still gets VIEW BILL while it has an active seat.
    if (summary.occupiedCount >= 1 || summary.status != TableStatus::free) return TableButton::viewBill;
    return TableButton::newOrder;
}

QString tableButtonText(const waiter::TableSummary &summary, bool compact) {
    switch (tableButtonFor(summary)) {
    case TableButton::serveNow: return QStringLiteral("SERVE NOW");
    case TableButton::viewBill:
        if (!compact && summary.occupiedCount > 0)
            return QStringLiteral("VIEW BILL  • %1 ACTIVE").arg(summary.occupiedCount);
        return QStringLiteral("VIEW BILL");
    case TableButton::newOrder: return QStringLiteral("NEW ORDER");
    }
    return {};
}

}  // namespace features::waiter_tablet
