/*
 * Decides which orders deserve an alert by comparing each list with the ids already met, one set
 * for offers and one for own deliveries. The first list fills its set silently; later changes pass
 * through toAlert and start a run, a coroutine that shows the alerts one after another. Both kinds
 * of run share alerting_, so a change during a run starts nothing. A run that ends normally
 * compares the current list again and starts the next one if something is still unseen.
 */
#include "features/rider/rider_alerts.h"

#include "features/rider/rider_log.h"

#include <algorithm>

namespace features::rider {

void RiderAlerts::Seen::seed(const std::vector<WaiterOrder> &orders) {
    ids.clear();
    for (const WaiterOrder &order : orders) ids.insert(order.id);
    seeded = true;
}

void RiderAlerts::Seen::forget() {
    ids.clear();
    seeded = false;
}

std::vector<WaiterOrder> RiderAlerts::Seen::unseen(const std::vector<WaiterOrder> &orders) const {
    std::vector<WaiterOrder> fresh;
    for (const WaiterOrder &order : orders)
        if (!ids.contains(order.id)) fresh.push_back(order);
    // With A already seen, the list C (12:10), B (12:05), A gives B, then C.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const WaiterOrder &a, const WaiterOrder &b) { return a.createdAt.isBefore(b.createdAt); });
    return fresh;
}

RiderAlerts::RiderAlerts(Hooks hooks) : hooks_(std::move(hooks)) {}

// A suspended run holds its own copy of this flag and reads it on waking, so it leaves before
// touching members that no longer exist.
RiderAlerts::~RiderAlerts() {
    *alive_ = false;
}

void RiderAlerts::onlineChanged(bool online) {
    // Offers already there when the rider goes online count as seen. In the other cases the set is
    // emptied, and the next list met while online fills it. Own deliveries are not touched,
    // because they alert offline too.
    if (online && hooks_.activeLoaded())
        offers_.seed(hooks_.offers());
    else
        offers_.forget();
}

std::vector<WaiterOrder> RiderAlerts::toAlert(const std::vector<WaiterOrder> &orders, const Seen &seen) const {
    // Nothing is marked as seen here, so orders held back now can still alert later.
    if (!hooks_.onTop() || alerting_) return {};
    return seen.unseen(orders);
}

void RiderAlerts::offersChanged(const std::vector<WaiterOrder> &offers) {
    if (!hooks_.online()) return;
    if (!offers_.seeded) {
        offers_.seed(offers);
        return;
    }
    std::vector<WaiterOrder> fresh = toAlert(offers, offers_);
    if (!fresh.empty()) runOffers(std::move(fresh));
}

void RiderAlerts::listLoaded() {
    if (hooks_.online() && !offers_.seeded) offers_.seed(hooks_.offers());
    if (!assigned_.seeded) assigned_.seed(hooks_.assigned());
}

void RiderAlerts::assignedChanged(const std::vector<WaiterOrder> &assigned) {
    if (!assigned_.seeded) {
        // The empty list shown while loading is no first list.
        if (hooks_.activeLoaded()) assigned_.seed(assigned);
        return;
    }
    std::vector<WaiterOrder> fresh = toAlert(assigned, assigned_);
    if (!fresh.empty()) runAssigned(std::move(fresh));
}

void RiderAlerts::backOnTop() {
    if (!hooks_.onTop() || alerting_) return;
    // Own deliveries go first, and the return keeps one call from starting two runs.
    if (const std::vector<WaiterOrder> assigned = hooks_.assigned();
        assigned_.seeded && !assigned_.unseen(assigned).empty()) {
        assignedChanged(assigned);
        return;
    }
    if (const std::vector<WaiterOrder> offers = hooks_.offers(); offers_.seeded && !offers_.unseen(offers).empty())
        offersChanged(offers);
}

QCoro::Task<> RiderAlerts::runOffers(std::vector<WaiterOrder> fresh) {
    const std::shared_ptr<bool> alive = alive_;
    // A QCoro task runs at once up to its first suspension, so the flag is set before the caller
    // continues.
    alerting_ = true;
    bool failed = false;
    try {
        for (const WaiterOrder &order : fresh) {
            // Marked before the alert opens, so an order whose alert throws is not presented again
            // and again.
            offers_.ids.insert(order.id);
            if (!hooks_.online()) break;
            auto presenting = hooks_.askToTakeOffer(order);
            const bool took = co_await presenting;
            if (!*alive) co_return;
            // Offers after the one taken are still unmarked. If B is taken out of B and C, C
            // starts a new run below, provided it is still on offer.
            if (took) break;
        }
    } catch (const std::exception &e) {
        failed = true;
        riderAlertLog(QString::fromUtf8(e.what()));
    }
    if (!*alive) co_return;
    alerting_ = false;
    // After a failure the remaining orders wait for the next change instead of starting another
    // run at once.
    if (failed || !hooks_.online()) co_return;
    const std::vector<WaiterOrder> now = hooks_.offers();
    if (!offers_.unseen(now).empty()) offersChanged(now);
}

QCoro::Task<> RiderAlerts::runAssigned(std::vector<WaiterOrder> fresh) {
    const std::shared_ptr<bool> alive = alive_;
    alerting_ = true;
    bool failed = false;
    try {
        for (const WaiterOrder &order : fresh) {
            assigned_.ids.insert(order.id);
            auto presenting = hooks_.presentAssigned(order);
            co_await presenting;
            if (!*alive) co_return;
        }
    } catch (const std::exception &e) {
        failed = true;
        riderAlertLog(QString::fromUtf8(e.what()));
    }
    if (!*alive) co_return;
    alerting_ = false;
    if (failed) co_return;
    const std::vector<WaiterOrder> now = hooks_.assigned();
    if (!assigned_.unseen(now).empty()) assignedChanged(now);
}

}  // namespace features::rider
