#pragma once

// What the kitchen live sheet shows, worked out without widgets: the board's three columns, the
// business day's orders by type and search, each card's flags and texts, and the later rounds of a cancel.

#include "core/theme/app_colors.h"
#include "features/cashier/order/cancel_rules.h"
#include "features/kitchen/kitchen_board.h"
#include "models/waiter_order.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace features::cashier {

using KitchenGate = features::kitchen::KitchenGate;

// ---- the board -------------------------------------------------------------------------------
struct BoardColumns {
    Orders fresh;  // NEW: placed and pending
    Orders cooking;
    Orders ready;
    int orderCount() const { return int(fresh.size() + cooking.size() + ready.size()); }
    bool empty() const { return orderCount() == 0; }
};
// The gate's orders (no age limit) by column, each rush first, then oldest first. Served and
// out-for-delivery orders stand on no column.
BoardColumns boardColumns(const Orders &active, const KitchenGate &gate);

// The columns computed again only for another list (its generation: one per list the live
// stream delivered) or another gate.
class BoardCache {
public:
    const BoardColumns &columnsFor(const Orders &active, uint64_t generation, const KitchenGate &gate);
    int computed() const { return computed_; }

private:
    std::optional<uint64_t> source_;
    std::optional<KitchenGate> gate_;
    BoardColumns columns_;
    int computed_ = 0;
};

// The colours that mark the kitchen's states on the counter's board.
inline const QColor kNewColour = AppColors::warning();
inline const QColor kCookingColour = AppColors::kitchenOrange();
inline const QColor kReadyColour = AppColors::neonGreen();

// ---- the Orders view -------------------------------------------------------------------------
// Orders created strictly after the day's start; all of them without one.
Orders sinceFloor(const Orders &orders, const std::optional<DateTime> &dayStart);

inline const QString kCancelledFilter = QStringLiteral("Cancelled");
// The list for the chosen chip (none: all), narrowed by the search over number, customer and lines.
Orders ordersShown(const Orders &today, const Orders &cancelled, const std::optional<QString> &typeFilter,
                   const QString &query);

struct TypeChip {
    QString label;
    std::optional<QString> value;  // none: "All"
    int count = 0;
    QColor colour;
};
// "All", "Dining", "Parcel", "Delivery", "Cancelled" with counts that ignore the search.
std::vector<TypeChip> typeChips(const Orders &today, const Orders &cancelled);
QColor typeColour(const QString &type);
QString emptyOrdersText(const QString &query, const std::optional<QString> &typeFilter);

// ---- a card ----------------------------------------------------------------------------------
struct CardFlags {
    bool cancelled = false;
    bool billed = false;
    bool actions = false;  // EDIT and CANCEL
};
CardFlags cardFlags(const WaiterOrder &order);
// "<where> · <placed by>" unless the placer repeats the place; empty when there is no place.
QString whereLine(const WaiterOrder &order);
// "By <name>  ·  3:05 PM"; empty when neither is known.
QString cancelMeta(const WaiterOrder &order);
QString twelveHourTime(const DateTime &time);
double orderTotal(const WaiterOrder &order);  // lines plus a delivery's charge

// ---- cancelling ------------------------------------------------------------------------------
// The active later rounds of the order (not cancelled).
Orders laterRounds(const Orders &active, const QString &orderId);
std::optional<QString> laterRoundsWarningFor(int rounds);

}  // namespace features::cashier
