#pragma once

// The rider's position, written into the rider's own deliveries that are out for delivery: one
// read of the device's position per run, and nothing read without such an order.

#include "core/state/providers.h"
#include "features/rider/rider_lists.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace features::rider {

struct RiderPositionServices {
    // (latitude, longitude), or none (no service, no permission, any failure).
    std::function<QCoro::Task<std::optional<std::pair<double, double>>>()> read;
    std::function<QCoro::Task<>(QString orderId, double latitude, double longitude)> write;
};
extern const state::Provider<RiderPositionServices> riderPositionServicesProvider;

// The rider's rider deliveries that are out for delivery.
Orders ordersToLocate(const Orders &active, const QString &riderId);
// One run; `running` is cleared at its end.
QCoro::Task<> pushRiderPosition(Orders orders, RiderPositionServices services, std::shared_ptr<bool> running);

}  // namespace features::rider
