/*
 * Sorts the kitchen's orders into columns and measures what changes between two looks at the
 * board. setOrders and setGate rebuild the columns; update then compares the ids on the board with
 * those of its last call, so a new id is an arrival and a missing one may be a completion with a
 * cook time. update reads only the columns, so they must be rebuilt before it is called.
 */
#include "features/kitchen/kitchen_board.h"

#include "core/utils/money.h"

#include <algorithm>
#include <numeric>

namespace features::kitchen {

namespace {

constexpr int64_t kDayMicros = 86'400LL * 1'000'000;

int64_t micros(const DateTime &t) {
    return t.microsecondsSinceEpoch();
}

bool afterGate(const WaiterOrder &order, const KitchenGate &gate) {
    // A gate without a start time lets orders of every age through.
    return !gate.since || micros(order.createdAt) >= micros(*gate.since);
}

}  // namespace

bool kitchenBoardShows(const WaiterOrder &order, const KitchenGate &gate, const DateTime &now, bool ageOut) {
    if (!gate.on || !afterGate(order, gate)) return false;
    if (!ageOut) return true;
    // At exactly 24 hours the order is hidden; one microsecond earlier it still shows. An order
    // stamped ahead of `now` has a negative age and shows too.
    return micros(now) - micros(order.createdAt) <= kDayMicros - 1;
}

bool rushFirstThenOldest(const WaiterOrder &a, const WaiterOrder &b) {
    // Orders equal in both respects compare false either way, so the stable sort leaves them in
    // list order.
    if (a.isRush != b.isRush) return a.isRush;
    return micros(a.createdAt) < micros(b.createdAt);
}

bool isBoardStatus(OrderStatus status) {
    switch (status) {
        case OrderStatus::pending:
        case OrderStatus::placed:
        case OrderStatus::preparing:
        case OrderStatus::ready:
        case OrderStatus::outForDelivery:
            return true;
        default:
            return false;
    }
}

int hiddenByAge(const Orders &orders, const KitchenGate &gate, const DateTime &now) {
    if (!gate.on) return 0;
    return int(std::count_if(orders.begin(), orders.end(), [&](const WaiterOrder &o) {
        // Passing the order's own creation time as `now` makes its age zero, so the last call
        // tests the gate alone.
        return isBoardStatus(o.status) && !kitchenBoardShows(o, gate, now) && kitchenBoardShows(o, gate, o.createdAt);
    }));
}

Orders recentVoids(const Orders &latest, const KitchenGate &gate, const DateTime &now) {
    Orders voids;
    if (!gate.on) return voids;
    for (const WaiterOrder &o : latest) {
        // Whole seconds, truncated: 9.9 s old still counts, a stamp ahead of the clock too.
        const int64_t ageSeconds = (micros(now) - micros(o.updatedAt)) / 1'000'000;
        if (o.status == OrderStatus::cancelled && ageSeconds < 10) voids.push_back(o);
    }
    return voids;
}

int pendingItems(const Orders &boardOrders) {
    int sum = 0;
    for (const WaiterOrder &o : boardOrders) {
        if (o.status != OrderStatus::placed && o.status != OrderStatus::pending && o.status != OrderStatus::preparing)
            continue;
        for (const WaiterOrderItem &item : o.items)
            if (!item.isDone) sum += int(item.quantity);
    }
    return sum;
}

QString formatDuration(int64_t seconds) {
    // Minutes are rounded down for negative input as well, which keeps the seconds within 0 to 59:
    // -5 gives m = -1 and r = 55, shown as "-1m 55s".
    const int64_t m = seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60);
    const int64_t r = seconds - m * 60;
    if (m == 0) return QStringLiteral("%1s").arg(r);
    return QStringLiteral("%1m %2s").arg(m).arg(r, 2, 10, QLatin1Char('0'));
}

KitchenColumns kitchenColumns(const Orders &orders, const KitchenGate &gate, const DateTime &now) {
    KitchenColumns c;
    for (const WaiterOrder &o : orders)
        if (isBoardStatus(o.status) && kitchenBoardShows(o, gate, now)) c.board.push_back(o);
    // An order out for delivery matches no branch: it stays in `board`, and so still counts as
    // present in update, but has no column.
    for (const WaiterOrder &o : c.board) {
        if (o.status == OrderStatus::placed || o.status == OrderStatus::pending)
            c.fresh.push_back(o);
        else if (o.status == OrderStatus::preparing)
            c.cooking.push_back(o);
        else if (o.status == OrderStatus::ready)
            c.ready.push_back(o);
    }
    for (Orders *column : {&c.fresh, &c.cooking, &c.ready})
        std::stable_sort(column->begin(), column->end(), rushFirstThenOldest);
    return c;
}

void KitchenBoard::setOrders(Orders orders, const KitchenGate &gate, const DateTime &now) {
    orders_ = std::move(orders);
    gate_ = gate;
    recompute(now);
}

void KitchenBoard::setGate(const KitchenGate &gate, const DateTime &now) {
    if (gate == gate_) return;
    gate_ = gate;
    recompute(now);
}

void KitchenBoard::recompute(const DateTime &now) {
    // Age is judged only here, so an order that turns 24 hours old stays until the next new list
    // or changed gate.
    columns_ = kitchenColumns(orders_, gate_, now);
}

bool KitchenBoard::update(const DateTime &now) {
    QSet<QString> ids;
    for (const WaiterOrder &o : columns_.board) {
        ids.insert(o.id);
        // Kept because an order that has left the columns can no longer be asked for its creation
        // time.
        createdTimes_.insert(o.id, o.createdAt);
    }
    // Orders recorded here get no start time, so unless an earlier update gave them one they can
    // be counted as completed but yield no cook time.
    if (!seeded_) {
        knownIds_ = std::move(ids);
        seeded_ = true;
        return false;
    }

    bool arrived = false;
    QSet<QString> started;
    for (const WaiterOrder &o : columns_.board) {
        // The first order of a new id gives its start time (a list may hold an id twice).
        if (knownIds_.contains(o.id) || started.contains(o.id)) continue;
        started.insert(o.id);
        // An order first seen while cooking is timed from now, as its real start is unknown;
        // others are timed from their creation.
        startTimes_.insert(o.id, o.status == OrderStatus::preparing ? now : o.createdAt);
        arrived = true;
    }

    for (const QString &id : std::as_const(knownIds_)) {
        if (ids.contains(id)) continue;
        const std::optional<DateTime> start =
            startTimes_.contains(id) ? std::optional<DateTime>(startTimes_.value(id)) : std::nullopt;
        const std::optional<DateTime> created =
            createdTimes_.contains(id) ? std::optional<DateTime>(createdTimes_.value(id)) : std::nullopt;
        startTimes_.remove(id);
        createdTimes_.remove(id);
        // Leaving through age, or through a gate that closed or moved its start, is not a
        // completion.
        const bool stale = created && micros(now) - micros(*created) >= kStaleSeconds * 1'000'000;
        const bool beforeGate = !gate_.on || (gate_.since && created && micros(*created) < micros(*gate_.since));
        if (stale || beforeGate) continue;
        if (start) {
            const int64_t cook = (micros(now) - micros(*start)) / 1'000'000;
            // Times under a second or over the limit are left out of the average, yet the order
            // still counts as completed.
            if (cook >= 1 && cook <= kMaxCookSeconds) {
                cookSamples_.push_back(cook);
                // The 51st sample pushes out the oldest, so the average follows the latest 50.
                if (int(cookSamples_.size()) > kMaxSamples) cookSamples_.erase(cookSamples_.begin());
            }
        }
        ++completedCount_;
    }
    knownIds_ = std::move(ids);
    return arrived;
}

std::optional<int64_t> KitchenBoard::averageCookSeconds() const {
    if (cookSamples_.empty()) return std::nullopt;
    // The int64_t start value makes accumulate add in 64 bits.
    const double sum = double(std::accumulate(cookSamples_.begin(), cookSamples_.end(), int64_t(0)));
    return money::roundBinary(sum / double(cookSamples_.size()));
}

std::optional<DateTime> KitchenBoard::startTime(const QString &orderId) const {
    if (!startTimes_.contains(orderId)) return std::nullopt;
    return startTimes_.value(orderId);
}

}  // namespace features::kitchen
