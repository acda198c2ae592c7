#pragma once

#include "cloud/functions/order_number_trigger.h"
#include "core/state/async_value.h"
#include "core/utils/result.h"
#include "features/waiter/order/device_order_service.h"
#include "features/waiter/order/waiter_order_service.h"
#include "support/engine_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace order_testing {

using features::waiter::WaiterOrderService;

inline const QString kRoot = QStringLiteral("restaurants/u1");
inline const QString kOrders = QStringLiteral("restaurants/u1/waiter_orders");

using Device = testing_support::EngineDevice;

// What a live list delivered to one listener.
template <typename T>
struct Received {
    std::vector<T> values;
    std::vector<QString> errors;
    state::Subscription subscription;
    const T &last() const { return values.back(); }
};

template <typename T>
std::shared_ptr<Received<T>> listenTo(const state::Stream<T> &stream) {
    auto received = std::make_shared<Received<T>>();
    Received<T> *r = received.get();
    received->subscription = stream.listen([r](const T &v) { r->values.push_back(v); },
                                           [r](std::exception_ptr e) { r->errors.push_back(utils::errorText(e)); });
    return received;
}

inline QStringList idsOf(const std::vector<WaiterOrder> &orders) {
    QStringList ids;
    for (const auto &o : orders) ids << o.id;
    return ids;
}

// Restaurant "u1" on an in-process engine that numbers new orders as the server does; the
// till and a tablet signed in as its owner.
class OrderWorld : public testing_support::EngineWorld {
protected:
    OrderWorld() : EngineWorld(DateTime::local(2026, 3, 10, 12, 0).microsecondsSinceEpoch()), numbers(*engine) {
        till = device();
        tablet = device();
        use(till);
    }

    // The services talk to `d` from now on (a call or list started earlier keeps its own device).
    void use(const Device &d) {
        EngineWorld::use(d);
        current_ = d.link;
    }
    // The order service of the device in use: one per device, each with its own business day.
    const WaiterOrderService &service() {
        for (const auto &[link, orders] : services_)
            if (link == current_) return orders;
        services_.emplace_back(current_, features::waiter::deviceOrderService(cloud::Firestore::instance()));
        return services_.back().second;
    }

    // Refuses (permission-denied) or allows again every list query, live ones included.
    void refuseOrderQueries(bool refuse) {
        if (!refuse) {
            engine->setAccessRule({});
            return;
        }
        engine->setAccessRule([](const cloud::Caller &, const cloud::engine::AccessRequest &r) -> std::optional<cloud::Error> {
            if (r.access == cloud::engine::Access::List) return cloud::Error(cloud::ErrorCode::PermissionDenied, "no");
            return std::nullopt;
        });
    }

    QVariantMap storedOrder(const QString &id) const { return stored(kOrders + "/" + id).value_or(QVariantMap{}); }
    void put(const WaiterOrder &order) { put(order.id, order.toMap()); }
    void put(const QString &id, const QVariantMap &data) { EngineWorld::put(kOrders + "/" + id, data); }
    void remove(const QString &id) { removeDocument(kOrders + "/" + id); }

    cloud::functions::OrderNumberTrigger numbers;
    Device till;
    Device tablet;

private:
    std::shared_ptr<cloud::InProcessTransport> current_;
    std::vector<std::pair<std::shared_ptr<cloud::InProcessTransport>, WaiterOrderService>> services_;
};

// An order placed now at a table.
inline WaiterOrder order(const QString &id, OrderStatus status = OrderStatus::placed, int64_t table = 1,
                         int64_t seat = 1) {
    WaiterOrder o;
    o.id = id;
    o.status = status;
    o.tableNumber = table;
    o.seatNumber = seat;
    o.createdAt = DateTime::now();
    o.updatedAt = o.createdAt;
    WaiterOrderItem line;
    line.menuItemId = QStringLiteral("m1");
    line.name = QStringLiteral("Dal");
    line.price = 120;
    o.items.push_back(line);
    return o;
}

}  // namespace order_testing
