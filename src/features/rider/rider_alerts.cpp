#include "features/rider/rider_alerts.h"

#include "features/rider/rider_log.h"

#include <algorithm>

namespace features::rider {

namespace {

std::vector<WaiterOrder> unseen(const std::vector<WaiterOrder> &orders, const QSet<QString> &seen) {
    std::vector<WaiterOrder> fresh;
    for (const WaiterOrder &order : orders)
        if (!seen.contains(order.id)) fresh.push_back(order);
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const WaiterOrder &a, const WaiterOrder &b) { return a.createdAt.isBefore(b.createdAt); });
    return fresh;
}

QSet<QString> idsOf(const std::vector<WaiterOrder> &orders) {
    QSet<QString> ids;
    for (const WaiterOrder &order : orders) ids.insert(order.id);
    return ids;
}

}  // namespace

RiderAlerts::RiderAlerts(Hooks hooks) : hooks_(std::move(hooks)) {}

RiderAlerts::~RiderAlerts() {
    *alive_ = false;
}

void RiderAlerts::onlineChanged(bool online) {
    if (!online) {
        seenOffers_.clear();
        offersSeeded_ = false;
        return;
    }
    if (hooks_.activeLoaded()) {
        seenOffers_ = idsOf(hooks_.offers());
        offersSeeded_ = true;
    } else {
        seenOffers_.clear();
        offersSeeded_ = false;
    }
}

void RiderAlerts::offersChanged(const std::vector<WaiterOrder> &offers) {
    if (!hooks_.online()) return;
    if (!offersSeeded_) {
        seenOffers_ = idsOf(offers);
        offersSeeded_ = true;
        return;
    }
    if (!hooks_.onTop() || alerting_) return;
    std::vector<WaiterOrder> fresh = unseen(offers, seenOffers_);
    if (fresh.empty()) return;
    runOffers(std::move(fresh));
}

void RiderAlerts::listLoaded() {
    if (hooks_.online() && !offersSeeded_) {
        seenOffers_ = idsOf(hooks_.offers());
        offersSeeded_ = true;
    }
    if (!assignedSeeded_) {
        seenAssigned_ = idsOf(hooks_.assigned());
        assignedSeeded_ = true;
    }
}

void RiderAlerts::assignedChanged(const std::vector<WaiterOrder> &assigned) {
    if (!assignedSeeded_) {
        // The empty list shown while loading is no first list.
        if (!hooks_.activeLoaded()) return;
        seenAssigned_ = idsOf(assigned);
        assignedSeeded_ = true;
        return;
    }
    if (!hooks_.onTop() || alerting_) return;
    std::vector<WaiterOrder> fresh = unseen(assigned, seenAssigned_);
    if (fresh.empty()) return;
    runAssigned(std::move(fresh));
}

void RiderAlerts::backOnTop() {
    if (!hooks_.onTop() || alerting_) return;
    if (const std::vector<WaiterOrder> assigned = hooks_.assigned();
        assignedSeeded_ && !unseen(assigned, seenAssigned_).empty()) {
        assignedChanged(assigned);
        return;
    }
    if (const std::vector<WaiterOrder> offers = hooks_.offers(); offersSeeded_ && !unseen(offers, seenOffers_).empty())
        offersChanged(offers);
}

QCoro::Task<> RiderAlerts::runOffers(std::vector<WaiterOrder> fresh) {
    const std::shared_ptr<bool> alive = alive_;
    alerting_ = true;
    bool failed = false;
    try {
        for (const WaiterOrder &order : fresh) {
            seenOffers_.insert(order.id);
            if (!hooks_.online()) break;
            auto presenting = hooks_.askToTakeOffer(order);
            const bool took = co_await presenting;
            if (!*alive) co_return;
            if (took) break;
        }
    } catch (const std::exception &e) {
        failed = true;
        riderAlertLog(QString::fromUtf8(e.what()));
    }
    if (!*alive) co_return;
    alerting_ = false;
    if (failed || !hooks_.online()) co_return;
    const std::vector<WaiterOrder> now = hooks_.offers();
    if (!unseen(now, seenOffers_).empty()) offersChanged(now);
}

QCoro::Task<> RiderAlerts::runAssigned(std::vector<WaiterOrder> fresh) {
    const std::shared_ptr<bool> alive = alive_;
    alerting_ = true;
    bool failed = false;
    try {
        for (const WaiterOrder &order : fresh) {
            seenAssigned_.insert(order.id);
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
    if (!unseen(now, seenAssigned_).empty()) assignedChanged(now);
}

}  // namespace features::rider
