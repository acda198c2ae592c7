/*
 * Sends the device's position to the orders a rider is carrying. ordersToLocate picks those
 * orders, and pushRiderPosition reads the position once and writes it into each of them through
 * the services the provider supplies. The caller shares a running flag with the run, which only
 * clears it, so setting it is the caller's part.
 */
#include "features/rider/rider_position.h"

#include "core/position/current_position.h"
#include "features/rider/rider_log.h"
#include "features/waiter/waiter_providers.h"

#include <functional>

namespace features::rider {

const state::Provider<RiderPositionServices> riderPositionServicesProvider(
    "riderPositionServices", [](state::Ref &ref) {
        RiderPositionServices services;
        services.read = []() -> QCoro::Task<std::optional<std::pair<double, double>>> {
            auto reading = currentPosition();
            const std::optional<Position> position = co_await reading;
            if (!position) co_return std::nullopt;
            co_return std::make_pair(position->lat, position->lng);
        };
        // Watching the order service rebuilds these functions when it is replaced, so the write is
        // bound to the current one.
        services.write = std::bind_front(&waiter::WaiterOrderService::updateDriverLocation,
                                         ref.watch(waiter::waiterOrderServiceProvider));
        return services;
    });

Orders ordersToLocate(const Orders &active, const QString &riderId) {
    Orders out;
    for (const WaiterOrder &order : active)
        if (order.isRiderDelivery() && order.status == OrderStatus::outForDelivery && order.assignedDeliveryBoyId == riderId)
            out.push_back(order);
    return out;
}

// The orders and services are taken by value because the coroutine uses them after it has been
// suspended.
QCoro::Task<> pushRiderPosition(Orders orders, RiderPositionServices services, std::shared_ptr<bool> running) {
    try {
        if (!orders.empty() && services.read) {
            auto reading = services.read();
            const auto position = co_await reading;
            if (position && services.write) {
                // The writes go one at a time, so a failing one also ends the run for the orders
                // after it.
                for (const WaiterOrder &order : orders) {
                    auto writing = services.write(order.id, position->first, position->second);
                    co_await writing;
                }
            }
        }
    } catch (const std::exception &e) {
        // The next run tries again.
        riderLog(QStringLiteral("position not sent: %1").arg(QString::fromUtf8(e.what())));
    }
    *running = false;
}

}  // namespace features::rider
