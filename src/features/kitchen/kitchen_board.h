#pragma once

// The kitchen display's board: which orders stand in NEW, COOKING and READY, and what the board
// learns as orders arrive and leave (the chime, the completed count, the cook times). Plain
// state over an explicit `now`, so the screen only forwards lists and ticks.

#include "core/firebase/firebase_service.h"
#include "models/waiter_order.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace features::kitchen {

using KitchenGate = KitchenDisplayState;
using Orders = std::vector<WaiterOrder>;

// Gate on, created at or after `since`, and (with `ageOut`) younger than 24 hours at `now`.
bool kitchenBoardShows(const WaiterOrder &order, const KitchenGate &gate, const DateTime &now, bool ageOut = true);
// Rush orders first, then the oldest.
bool rushFirstThenOldest(const WaiterOrder &a, const WaiterOrder &b);
// Pending, placed, preparing, ready and out for delivery.
bool isBoardStatus(OrderStatus status);
// Orders kept off the board only by an age of 24 hours or more; 0 while the gate is off.
int hiddenByAge(const Orders &orders, const KitchenGate &gate, const DateTime &now);
// Cancelled orders changed less than 10 whole seconds before `now` (or ahead of it); none while
// the gate is off. Neither the member's scope nor the gate's since applies.
Orders recentVoids(const Orders &latest, const KitchenGate &gate, const DateTime &now);
// The quantities of the open lines of the orders not yet ready.
int pendingItems(const Orders &boardOrders);
// 45 -> "45s", 75 -> "1m 15s", 3600 -> "60m 00s".
QString formatDuration(int64_t seconds);

struct KitchenColumns {
    Orders board;  // the shown orders of a board status, newest first as the list brings them
    Orders fresh;  // NEW: placed and pending
    Orders cooking;
    Orders ready;
};
KitchenColumns kitchenColumns(const Orders &orders, const KitchenGate &gate, const DateTime &now);

class KitchenBoard {
public:
    static constexpr int kMaxSamples = 50;
    static constexpr int64_t kMaxCookSeconds = 14'399;
    static constexpr int64_t kStaleSeconds = 86'400;

    // A new order list recomputes the columns; the tick does not call it, so the columns stay.
    void setOrders(Orders orders, const KitchenGate &gate, const DateTime &now);
    // Recomputes only when the gate differs from the one the columns were made for.
    void setGate(const KitchenGate &gate, const DateTime &now);
    const KitchenColumns &columns() const { return columns_; }
    const KitchenGate &gate() const { return gate_; }

    // The update step after a build: true when orders arrived (one chime and one flash).
    bool update(const DateTime &now);
    // The next update only records what is on the board (refresh).
    void reseed() { seeded_ = false; }

    int completedCount() const { return completedCount_; }
    const std::vector<int64_t> &cookSamples() const { return cookSamples_; }
    // The mean of the samples to the whole second (halves away from zero); none without samples.
    std::optional<int64_t> averageCookSeconds() const;
    std::optional<DateTime> startTime(const QString &orderId) const;

private:
    void recompute(const DateTime &now);

    Orders orders_;
    KitchenGate gate_{false, std::nullopt};
    KitchenColumns columns_;
    QSet<QString> knownIds_;
    bool seeded_ = false;
    int completedCount_ = 0;
    QHash<QString, DateTime> startTimes_;
    QHash<QString, DateTime> createdTimes_;
    std::vector<int64_t> cookSamples_;
};

}  // namespace features::kitchen
