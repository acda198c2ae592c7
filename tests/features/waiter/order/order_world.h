#pragma once

#include "cloud/client/firestore.h"
#include "cloud/client/in_process_transport.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/memory_storage.h"
#include "cloud/functions/order_number_trigger.h"
#include "core/firebase/firebase_service.h"
#include "core/state/async_value.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "features/waiter/order/waiter_order_service.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace order_testing {

using features::waiter::WaiterOrderService;

inline const QString kRoot = QStringLiteral("restaurants/u1");
inline const QString kOrders = QStringLiteral("restaurants/u1/waiter_orders");

// One device of the restaurant: its own cloud client on the shared engine.
struct Device {
    std::shared_ptr<cloud::InProcessTransport> link;
    cloud::Firestore db = cloud::Firestore::notStarted("unused");
};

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
                                           [r](std::exception_ptr e) { r->errors.push_back(state::errorText(e)); });
    return received;
}

inline QStringList idsOf(const std::vector<WaiterOrder> &orders) {
    QStringList ids;
    for (const auto &o : orders) ids << o.id;
    return ids;
}

// Restaurant "u1" on an in-process engine that numbers new orders as the server does; the
// till and a tablet signed in as its owner; time on a manual clock.
class OrderWorld : public ::testing::Test {
protected:
    // First: the engine and the clients read the time from it.
    ScopedManualClock clock{DateTime::local(2026, 3, 10, 12, 0).microsecondsSinceEpoch()};

    OrderWorld()
        : engine(std::make_shared<cloud::engine::Engine>(std::make_unique<cloud::engine::MemoryStorage>())),
          numbers(*engine) {
        till = device();
        tablet = device();
        use(till);
        FirebaseService::resetForTests();
        FirebaseService::hooks() = FirebaseHooks();
        FirebaseService::hooks().sessionValue = [this](const QString &key) -> std::optional<QVariant> {
            if (key == QLatin1String("uid") && signedIn) return QVariant(QStringLiteral("u1"));
            return std::nullopt;
        };
        WaiterOrderService::businessDayStart.reset();
    }
    ~OrderWorld() override {
        testing_support::drainEvents();
        cloud::Firestore::setInstance(cloud::Firestore::notStarted("test over"));
        FirebaseService::hooks() = FirebaseHooks();
        FirebaseService::resetForTests();
        WaiterOrderService::businessDayStart.reset();
    }

    Device device() {
        Device d;
        d.link = std::make_shared<cloud::InProcessTransport>(engine, cloud::Caller{QStringLiteral("u1"), {}, false});
        d.db = cloud::Firestore::connect(d.link);
        return d;
    }
    // The service talks to `d` from now on (a call started earlier keeps its own client).
    void use(const Device &d) { cloud::Firestore::setInstance(d.db); }

    // Lets every answer and event in flight arrive (a transaction may take a few rounds).
    void settle() {
        for (int i = 0; i < 20; ++i) testing_support::drainEvents();
    }
    void advance(int64_t ms) {
        settle();
        clock->advance(ms);
        settle();
    }

    std::optional<QVariantMap> stored(const QString &path) const {
        auto doc = engine->storage().get(path);
        if (!doc) return std::nullopt;
        return doc->data;
    }
    QVariantMap storedOrder(const QString &id) const { return stored(kOrders + "/" + id).value_or(QVariantMap{}); }
    // Writes an order document as the server would hold it.
    void put(const WaiterOrder &order) { put(order.id, order.toMap()); }
    void put(const QString &id, const QVariantMap &data) {
        cloud::CommitRequest r;
        cloud::Write w;
        w.path = kOrders + "/" + id;
        w.data = data;
        r.writes.push_back(w);
        engine->commit(cloud::Caller{{}, {}, true}, r);
        settle();
    }
    void remove(const QString &id) {
        cloud::CommitRequest r;
        cloud::Write w;
        w.kind = cloud::Write::Kind::Delete;
        w.path = kOrders + "/" + id;
        r.writes.push_back(w);
        engine->commit(cloud::Caller{{}, {}, true}, r);
        settle();
    }

    template <typename T>
    T run(QCoro::Task<T> task) {
        return testing_support::runTask(std::move(task));
    }
    void run(QCoro::Task<void> task) { testing_support::runTask(std::move(task)); }

    // Starts a task without waiting; the value is there once it ended.
    template <typename T>
    std::shared_ptr<std::optional<T>> start(QCoro::Task<T> task) {
        auto result = std::make_shared<std::optional<T>>();
        [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
            *out = co_await std::move(t);
        }(std::move(task), result);
        return result;
    }

    std::shared_ptr<cloud::engine::Engine> engine;
    cloud::functions::OrderNumberTrigger numbers;
    Device till;
    Device tablet;
    bool signedIn = true;
    LogCapture log;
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
