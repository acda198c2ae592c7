/*
 * Turns live queries on the orders collection into streams of orders. A stream pairs a query,
 * built anew at each subscription, with a function that shapes each result. For the order lists
 * that function reads documents through an OrderReader, which keeps parsed orders between results,
 * and then runs the list's own filter, sort and cap on a copy. Two streams go without a reader:
 * one reports only whether the result came from the cache, the other hands on the changes
 * themselves. A step can only drop what its query fetched, so the two have to be changed together.
 */
#include "features/waiter/order/live_query.h"
#include "features/waiter/order/order_clock.h"
#include "features/waiter/order/order_documents.h"
#include "features/waiter/order/waiter_order_service.h"

#include "core/utils/log.h"
#include "models/map_read.h"

#include <QHash>

#include <algorithm>

namespace features::waiter {

using namespace detail;
using Orders = std::vector<WaiterOrder>;

namespace {

using Skipped = std::function<void(const QString &id, const QString &error)>;

// The orders of a live list, read from the change feed: a result re-reads only the documents
// it adds or changes (a fresh subscription's first result adds them all). A document that
// cannot be read is left out and logged through `skipped`.
class OrderReader {
public:
    explicit OrderReader(Skipped skipped) : skipped_(std::move(skipped)) {}

    // Has to see the results of a subscription in turn: each names only what changed since the one
    // before, so a missed result would leave old versions in the map.
    void apply(const LiveResult &r) {
        // The first result of a subscription adds its documents again, so entries from the
        // previous one would only linger.
        if (r.firstOfSubscription) byId_.clear();
        for (const auto &change : r.snapshot.docChanges()) {
            const QString id = change.doc.id();
            if (change.type == cloud::DocumentChange::Type::Removed) {
                byId_.remove(id);
                continue;
            }
            try {
                // Thrown here so that an absent or empty document takes the same way out as one
                // that fails to parse.
                if (!change.doc.exists() || change.doc.data().isEmpty()) throw MapReadError("the document has no data");
                WaiterOrder order = WaiterOrder::fromMap(change.doc.data());
                trustServerClock(order, change.doc.createTime(), change.doc.updateTime());
                byId_.insert(id, std::move(order));
            } catch (const std::exception &e) {
                // Drops the version parsed earlier as well; otherwise the list would go on showing
                // the order as it was before the unreadable change.
                byId_.remove(id);
                skipped_(id, utils::errorText(std::current_exception()));
            }
        }
    }
    // The readable orders of the result, in the order delivered.
    Orders ordersOf(const LiveResult &r) {
        apply(r);
        Orders orders;
        orders.reserve(r.snapshot.size());
        // The hash has no order of its own, so the sequence comes from the snapshot. An id without
        // an entry is a document that could not be read, which is why the list can be shorter than
        // the snapshot.
        for (const auto &doc : r.snapshot.docs()) {
            auto it = byId_.constFind(doc.id());
            if (it != byId_.constEnd()) orders.push_back(*it);
        }
        return orders;
    }

private:
    Skipped skipped_;
    // Parsed orders by document id. Lists get copies, so a step may sort or erase without harming
    // the next result.
    QHash<QString, WaiterOrder> byId_;
};

// A fresh reader for one live list (its shape function owns it).
std::shared_ptr<OrderReader> reader(Skipped skipped) {
    // Shared, so that copies of the shape function keep working on one map.
    return std::make_shared<OrderReader>(std::move(skipped));
}

// `format` needs %1 for the id and %2 for the error. Both are filled in one call, so a percent
// sign inside the id is not taken for a placeholder.
auto skipLog(const QString &format) {
    return [format](const QString &id, const QString &error) { logLine(format.arg(id, error)); };
}

// Stable, so orders created at the same moment stay as delivered and do not swap places between
// results.
void newestCreatedFirst(Orders &orders) {
    std::stable_sort(orders.begin(), orders.end(),
                     [](const WaiterOrder &a, const WaiterOrder &b) { return a.createdAt.isAfter(b.createdAt); });
}

void oldestCreatedFirst(Orders &orders) {
    std::stable_sort(orders.begin(), orders.end(),
                     [](const WaiterOrder &a, const WaiterOrder &b) { return a.createdAt.isBefore(b.createdAt); });
}

template <typename Keep>
void keepOnly(Orders &orders, Keep keep) {
    // The orders kept stay in their relative order, so filtering before or after a sort gives the
    // same list.
    orders.erase(std::remove_if(orders.begin(), orders.end(), [&](const WaiterOrder &o) { return !keep(o); }),
                 orders.end());
}

// Cuts from the end, so the list must be sorted first for the right orders to survive.
void capAt(Orders &orders, std::size_t cap) {
    if (orders.size() > cap) orders.resize(cap);
}

using QueryOn = std::function<cloud::Query(const cloud::CollectionReference &)>;

// The collection's query, built at each subscription; none without a scope.
LiveQueryCore::BuildQuery scoped(Docs docs, QueryOn on) {
    // Owns its copies of `docs` and `on`, as it runs again at later subscriptions, long after the
    // call that made it.
    return [docs = std::move(docs), on = std::move(on)]() -> std::optional<cloud::Query> {
        const auto collection = docs->orders();
        if (!collection) return std::nullopt;
        return on(*collection);
    };
}

// A list made of its query and its step after the query (filter, order, cap).
state::Stream<Orders> orderStream(Docs docs, const QString &name, QueryOn on, const QString &skipFormat,
                                  std::function<void(Orders &)> step) {
    // Made once per stream, outside the shape function: a reader made per result would know only
    // the documents changed in that result.
    auto read = reader(skipLog(skipFormat));
    return liveQuery<Orders>(name, scoped(std::move(docs), std::move(on)),
                             [read, step = std::move(step)](const LiveResult &r) {
                                 Orders orders = read->ordersOf(r);
                                 step(orders);
                                 return orders;
                             });
}

// The lists that differ only by their query and their step after it.
state::Stream<Orders> scopedOrderStream(Docs docs, const QString &name, QueryOn on,
                                        std::function<void(Orders &)> step) {
    return orderStream(std::move(docs), name, std::move(on), name + QStringLiteral(": skipping malformed %1: %2"),
                       std::move(step));
}

// Today's lists: orders created since the day bound, in the business day.
state::Stream<Orders> todayStream(Docs docs, const QString &name, std::function<void(Orders &)> step) {
    return orderStream(
        std::move(docs), name,
        [](const cloud::CollectionReference &c) {
            // Worked out when the query is built, not when the stream is made. A subscription held
            // past midnight keeps its older bound, which only fetches more; the step then cuts to
            // the business day.
            return c.where(QStringLiteral("createdAt"), cloud::Op::GreaterOrEqual, ordersDayBound());
        },
        name + QStringLiteral(": skipping malformed order %1: %2"), std::move(step));
}

QVariantList statusNames(std::initializer_list<OrderStatus> statuses) {
    QVariantList names;
    for (OrderStatus s : statuses) names << OrderStatusExt::name(s);
    return names;
}

bool isOneOf(OrderStatus status, std::initializer_list<OrderStatus> statuses) {
    return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
}


}  // namespace

// Midnight at the start of yesterday: at 14:30 on the 10th, the start of day is the 10th at 00:00
// and the bound the 9th at 00:00. The spare day leaves room for a business day that does not begin
// at midnight.
QString ordersDayBound() {
    return DateTime::now().startOfDay().addSeconds(-86'400).toIso8601String();
}

// Seven days before today's midnight: at any time on the 10th the bound is the 3rd at 00:00.
QString ordersWeekBound() {
    return DateTime::now().startOfDay().addSeconds(-7 * 86'400).toIso8601String();
}

namespace {

// Orders awaiting payment or acceptance are not among these statuses; they have streams of their
// own below. A status added here reaches both streams that use this query.
cloud::Query activeQuery(const cloud::CollectionReference &c) {
    return c.where(kStatus, cloud::Op::In,
                   statusNames({OrderStatus::placed, OrderStatus::preparing, OrderStatus::ready, OrderStatus::pending,
                                OrderStatus::served, OrderStatus::outForDelivery}));
}

}  // namespace

// Reads only the snapshot's metadata and parses no document, so a malformed order cannot disturb
// it.
state::Stream<bool> WaiterOrderService::streamActiveFromCache() const {
    // The same query as the active list, so the client serves both from one listen.
    return liveQuery<bool>(QStringLiteral("streamActiveFromCache"), scoped(docs_, &activeQuery),
                           [](const LiveResult &r) { return r.snapshot.metadata().fromCache; });
}

state::Stream<Orders> WaiterOrderService::streamActive() const {
    const QString name = QStringLiteral("streamActive");
    const QueryOn on = &activeQuery;
    auto read = reader([](const QString &id, const QString &error) {
        logLine(QStringLiteral("streamActive: skipping malformed order %1: %2").arg(id, error));
    });
    return liveQuery<Orders>(name, scoped(docs_, on), [read](const LiveResult &r) {
        // Counts the documents delivered, before parsing, so it may exceed the number of orders
        // listed.
        if (r.firstOfLife)
            logLine(QStringLiteral("streamActive: stream alive, %1 orders in initial snapshot").arg(r.snapshot.size()));
        Orders orders = read->ordersOf(r);
        newestCreatedFirst(orders);
        return orders;
    });
}

state::Stream<Orders> WaiterOrderService::streamForTableSeat(int64_t tableNumber, int64_t seatNumber) const {
    return scopedOrderStream(
        docs_, QStringLiteral("streamForTableSeat"),
        // Narrowed in the cloud to the seat's newest 30, so a busy table sends no more than the seat shows.
        [tableNumber, seatNumber](const cloud::CollectionReference &c) {
            // The casts give QVariant a type it has a constructor for; int64_t is `long` on some
            // platforms, where the call would be ambiguous.
            return c.where(QStringLiteral("tableNumber"), cloud::Op::Equal, qlonglong(tableNumber))
                .where(QStringLiteral("seatNumber"), cloud::Op::Equal, qlonglong(seatNumber))
                .orderBy(QStringLiteral("createdAt"), cloud::Desc)
                .limit(30);
        },
        [seatNumber](Orders &orders) {
            keepOnly(orders, [&](const WaiterOrder &o) { return o.seatNumber == seatNumber; });
            newestCreatedFirst(orders);
            // Same number as the query's limit; raising one without the other changes nothing on
            // the list.
            capAt(orders, 30);
        });
}

// Oldest first puts the order that has waited longest at the top.
state::Stream<Orders> WaiterOrderService::streamAwaitingPayment() const {
    return scopedOrderStream(
        docs_, QStringLiteral("streamAwaitingPayment"),
        [](const cloud::CollectionReference &c) {
            return c.where(kStatus, cloud::Op::Equal, OrderStatusExt::name(OrderStatus::awaitingPayment));
        },
        oldestCreatedFirst);
}

state::Stream<Orders> WaiterOrderService::streamAwaitingDeliveryAcceptance() const {
    return scopedOrderStream(
        docs_, QStringLiteral("streamAwaitingDeliveryAcceptance"),
        [](const cloud::CollectionReference &c) {
            return c.where(kStatus, cloud::Op::Equal, OrderStatusExt::name(OrderStatus::awaitingAcceptance));
        },
        oldestCreatedFirst);
}

// The status filter runs after the fetch, so the query takes 300 to fill 50 places. If only 20 of
// the 300 latest updated orders are served, billed or completed, the list shows 20, even when
// older ones exist.
state::Stream<Orders> WaiterOrderService::streamHistory() const {
    return scopedOrderStream(
        docs_, QStringLiteral("streamHistory"),
        [](const cloud::CollectionReference &c) { return c.orderBy(kUpdatedAt, cloud::Desc).limit(300); },
        [](Orders &orders) {
            keepOnly(orders, [](const WaiterOrder &o) {
                return isOneOf(o.status, {OrderStatus::served, OrderStatus::billed, OrderStatus::completed});
            });
            std::stable_sort(orders.begin(), orders.end(), [](const WaiterOrder &a, const WaiterOrder &b) {
                return a.updatedAt.isAfter(b.updatedAt);
            });
            capAt(orders, 50);
        });
}

// Order and cap come from the query alone, and the step changes nothing. A malformed document is
// not replaced, so fewer than 25 may come out.
state::Stream<Orders> WaiterOrderService::streamRecentVoids() const {
    return scopedOrderStream(
        docs_, QStringLiteral("streamRecentVoids"),
        [](const cloud::CollectionReference &c) { return c.orderBy(kUpdatedAt, cloud::Desc).limit(25); },
        [](Orders &) {});
}

state::Stream<Orders> WaiterOrderService::streamTodayOrders() const {
    // Copies `day_` into the step, which therefore does not depend on the service object. The day
    // is asked again at each result, not fixed when the stream starts.
    return todayStream(docs_, QStringLiteral("streamTodayOrders"), [day = day_](Orders &orders) {
        keepOnly(orders, [&](const WaiterOrder &o) {
            return o.status != OrderStatus::cancelled && day->contains(o.createdAt);
        });
        newestCreatedFirst(orders);
    });
}

// Belongs to the day the order was created, not the day it was cancelled: one created yesterday
// and cancelled today is left out.
state::Stream<Orders> WaiterOrderService::streamTodayCancelled() const {
    return todayStream(docs_, QStringLiteral("streamTodayCancelled"), [day = day_](Orders &orders) {
        keepOnly(orders, [&](const WaiterOrder &o) {
            return o.status == OrderStatus::cancelled && day->contains(o.createdAt);
        });
        std::stable_sort(orders.begin(), orders.end(), [](const WaiterOrder &a, const WaiterOrder &b) {
            // Falls back to the creation time when no cancel time is stored. An order created at
            // 10:00 and cancelled at 12:00 comes before one created at 11:00 without a cancel
            // time.
            return a.cancelledAt.value_or(a.createdAt).isAfter(b.cancelledAt.value_or(b.createdAt));
        });
    });
}

state::Stream<Orders> WaiterOrderService::streamRecentDeliveries() const {
    const QString name = QStringLiteral("streamRecentDeliveries");
    // The reader keeps the orders per document from the change feed.
    return orderStream(
        docs_, name,
        [](const cloud::CollectionReference &c) {
            return c.where(QStringLiteral("orderType"), cloud::Op::Equal, QStringLiteral("Delivery"));
        },
        name + QStringLiteral(": skipping malformed order %1: %2"), newestCreatedFirst);
}

// Emits differences instead of a full list, so the receiver must keep its own orders and apply
// each emission in turn.
state::Stream<WaiterOrderService::OrderChanges> WaiterOrderService::streamRecentDeliveryChanges() const {
    const QString name = QStringLiteral("streamRecentDeliveryChanges");
    const Skipped skipped = skipLog(name + QStringLiteral(": skipping malformed order %1: %2"));
    return liveQuery<OrderChanges>(
        name,
        scoped(docs_,
               [](const cloud::CollectionReference &c) {
                   return c.where(QStringLiteral("orderType"), cloud::Op::Equal, QStringLiteral("Delivery"));
               }),
        [skipped](const LiveResult &r) {
            OrderChanges changes;
            // Tells the receiver to drop what it holds before applying this emission, as a new
            // subscription delivers its documents afresh.
            changes.reset = r.firstOfSubscription;
            for (const auto &change : r.snapshot.docChanges()) {
                const QString id = change.doc.id();
                if (change.type == cloud::DocumentChange::Type::Removed) {
                    changes.removed << id;
                    continue;
                }
                try {
                    if (!change.doc.exists() || change.doc.data().isEmpty())
                        throw MapReadError("the document has no data");
                    WaiterOrder order = WaiterOrder::fromMap(change.doc.data());
                    trustServerClock(order, change.doc.createTime(), change.doc.updateTime());
                    changes.changed.emplace_back(id, std::move(order));
                } catch (const std::exception &e) {
                    // An order that became unreadable is reported as removed, so the receiver does
                    // not keep the old version. The id may be one it never had.
                    changes.removed << id;
                    skipped(id, utils::errorText(std::current_exception()));
                }
            }
            return changes;
        });
}

// The query bounds only the age; the rest is tested in code. An order created before the week
// bound drops out even while it still has no bill.
state::Stream<Orders> WaiterOrderService::streamClosedAwaitingBill() const {
    return orderStream(
        docs_, QStringLiteral("streamClosedAwaitingBill"),
        [](const cloud::CollectionReference &c) {
            return c.where(kCreatedAt, cloud::Op::GreaterOrEqual, ordersWeekBound());
        },
        QStringLiteral("streamClosedAwaitingBill: skipping malformed %1: %2"),
        [](Orders &orders) {
            keepOnly(orders, [](const WaiterOrder &o) {
                // Picks up what closeSeatOrders leaves behind: completed, with a batch id and no
                // bill number. A completed order without a batch id is not listed, and one with a
                // bill number no longer is.
                return o.status == OrderStatus::completed && o.closeBatchId && !o.closeBatchId->isEmpty() &&
                       (!o.billNumber || o.billNumber->isEmpty());
            });
            // Sorted here: the query's own order is not one this list may count on.
            oldestCreatedFirst(orders);
        });
}

}  // namespace features::waiter
