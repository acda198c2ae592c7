/*
 * Compares each new list of active kitchen orders with the cart and calls the cart's notifier when
 * they have drifted apart. A run first starts the orphan stamps, on an admin's session only, and
 * then follows either the linked orders or the fired parcel, never both. What must last from one
 * list to the next, such as when an id was first missed, lives in ListenerMemory. The stamps run
 * in the background and outlast the run that started them, whereas the cart is dealt with before
 * the run returns.
 */
#include "features/cashier/order/kitchen_reconcile.h"

#include "core/utils/async.h"
#include "core/utils/date_time.h"
#include "core/utils/optional_text.h"
#include "core/utils/result.h"
#include "features/cashier/order/cashier_log.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/order/listener_memory.h"
#include "features/cashier/order/send_in_flight.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/waiter_providers.h"

#include <QHash>

namespace features::cashier {

using features::waiter::WaiterOrderService;
using utils::blank;

namespace {

// Only missing or zero-length text counts as empty here; unlike the trimmed check in
// healOrphanChild, spaces count as text.
bool isEmpty(const std::optional<QString> &text) {
    return !text || text->isEmpty();
}

// Stamps the first round's bill number on a later round billed without it; never fails.
QCoro::Task<> healOrphanChild(WaiterOrderService service, WaiterOrder child, std::optional<WaiterOrder> parent) {
    if (!parent) {
        auto fetching = service.fetchOrder(child.parentOrderId.value_or(QString()));
        parent = co_await fetching;
    }
    const QString number = parent ? parent->billNumber.value_or(QString()).trimmed() : QString();
    // The first round has no number to pass on, so nothing is written; a later list may start the
    // stamp again.
    if (number.isEmpty()) co_return;
    reconcileLog(QStringLiteral("re-stamping orphan child %1 with %2").arg(child.id, number));
    try {
        auto marking = child.orderType == QLatin1String("Dining")
                           ? async::withTimeout(service.markBilled(child.id, number, 0), kOrphanStampMs)
                           : async::withTimeout(service.markParcelPaid(child.id, number, 0), kOrphanStampMs);
        co_await marking;
    } catch (...) {
        // A later list tries again.
        reconcileLog(QStringLiteral("orphan stamp of %1 failed: %2").arg(child.id, utils::currentCause()));
    }
}

// One round stamped at a time: the id stays in the in-flight set until its stamp ended.
QCoro::Task<> stampOnce(WaiterOrderService service, WaiterOrder child, std::optional<WaiterOrder> parent,
                        ListenerMemory *memory) {
    // Copied first, because the child is moved into the call below and its id is still needed for
    // the log and the release.
    const QString id = child.id;
    // The parent fetch lies outside healOrphanChild's own try, so a standard exception from it
    // ends here and the id is still released below.
    try {
        auto healing = healOrphanChild(std::move(service), std::move(child), std::move(parent));
        co_await healing;
    } catch (const std::exception &e) {
        reconcileLog(QStringLiteral("orphan stamp of %1 failed: %2").arg(id, QString::fromUtf8(e.what())));
    }
    // Releasing the id lets a later list retry. The memory is held by plain pointer, so it must
    // still exist when the stamp ends.
    memory->childStampInFlight.remove(id);
}

// An orphan is a later round without a bill number whose first round is billed or has left the
// list. If the first round is listed without a number, both are simply unbilled and nothing is
// done; if it is not listed, the stamp fetches it.
void healOrphans(const WaiterOrderService &service, const std::vector<WaiterOrder> &orders,
                 const QHash<QString, const WaiterOrder *> &byId, ListenerMemory &memory) {
    for (const WaiterOrder &order : orders) {
        if (blank(order.parentOrderId) || !isEmpty(order.billNumber) || memory.childStampInFlight.contains(order.id))
            continue;
        const WaiterOrder *parent = byId.value(*order.parentOrderId);
        if (parent && isEmpty(parent->billNumber)) continue;
        // Marked before the stamp starts: a QCoro task runs at once up to its first suspension,
        // and one that finished there would release the id before it was added.
        memory.childStampInFlight.insert(order.id);
        async::fireAndForget(
            stampOnce(service, order, parent ? std::optional<WaiterOrder>(*parent) : std::nullopt, &memory),
            QStringLiteral("cashierReconcile"));
    }
}

// A cart holding kitchen orders: held while a linked order is landing, else rebuilt from the
// live linked orders and their adopted later rounds unless the quantities already agree.
void followLinkedOrders(state::ProviderContainer &c, const std::vector<WaiterOrder> &orders,
                        const QHash<QString, const WaiterOrder *> &byId, const QStringList &linked,
                        ListenerMemory &memory) {
    std::vector<WaiterOrder> live;
    for (const QString &id : linked)
        if (const WaiterOrder *order = byId.value(id)) live.push_back(*order);

    for (const WaiterOrder &order : live) {
        memory.streamConfirmed.insert(order.id);
        memory.firstMissingAtMs.remove(order.id);
    }
    const QSet<QString> linkedSet(linked.cbegin(), linked.cend());
    // Ids no longer linked are forgotten here and in the loop below, so an order linked again
    // later gets a full holding time.
    memory.streamConfirmed.intersect(linkedSet);
    for (auto it = memory.firstMissingAtMs.begin(); it != memory.firstMissingAtMs.end();)
        it = linkedSet.contains(it.key()) ? std::next(it) : memory.firstMissingAtMs.erase(it);

    const int64_t now = DateTime::now().millisecondsSinceEpoch();
    int landing = 0;
    for (const QString &id : linked) {
        // An order seen before and now missing has left the list, so it does not hold the cart.
        if (memory.streamConfirmed.contains(id)) continue;
        auto seen = memory.firstMissingAtMs.find(id);
        if (seen == memory.firstMissingAtMs.end()) seen = memory.firstMissingAtMs.insert(id, now);
        // An id first missed at 1,000 ms still holds the cart at 20,999 ms and no longer at 21,000
        // ms.
        if (now - seen.value() < kLandingHoldMs) ++landing;
    }
    if (landing > 0) {
        reconcileLog(QStringLiteral("%1 linked id(s) still landing — holding the cart").arg(landing));
        return;
    }

    std::vector<WaiterOrder> adopted;
    for (const WaiterOrder &order : orders) {
        if (blank(order.parentOrderId) || linkedSet.contains(order.id)) continue;
        if (linkedSet.contains(order.parentOrderId->trimmed())) adopted.push_back(order);
    }
    // Agreement counts only when every linked order is listed. With one missing the cart is
    // rebuilt in any case, which also drops that id from the links.
    if (qsizetype(live.size()) == linked.size()) {
        KitchenSent kitchen;
        for (const WaiterOrder &order : live) addKitchenQuantities(kitchen, order);
        for (const WaiterOrder &order : adopted) addKitchenQuantities(kitchen, order);
        if (cartQuantities(c.read(currentOrderProvider)) == kitchen) return;
    }
    reconcileLog(QStringLiteral("linked=%1 live=%2 adopted=%3 — rebuilding cart from the kitchen")
                     .arg(linked.size())
                     .arg(live.size())
                     .arg(adopted.size()));
    // Adopted rounds go in with the live ones, so the rebuild links them and the next run finds
    // them by their own id.
    live.insert(live.end(), adopted.begin(), adopted.end());
    c.notifier(currentOrderProvider).reconcileFromWaiterOrders(live);
}

// A fired parcel in the cart: cleared when it left the list, re-synced when the kitchen's
// quantities moved away from what was sent.
void followFiredParcel(state::ProviderContainer &c, const std::vector<WaiterOrder> &orders,
                       const QHash<QString, const WaiterOrder *> &byId, const KotFired &fired) {
    const WaiterOrder *order = byId.value(fired.id);
    if (!order) {
        reconcileLog(QStringLiteral("fired parcel %1 cancelled — clearing cart").arg(fired.number));
        c.notifier(currentOrderProvider).reconcileFiredParcel(std::nullopt);
        return;
    }
    std::vector<WaiterOrderItem> childLines;
    for (const WaiterOrder &other : orders)
        if (other.parentOrderId && *other.parentOrderId == fired.id)
            childLines.insert(childLines.end(), other.items.begin(), other.items.end());

    // Works on a copy, since the order belongs to the caller's list. With the later rounds' lines
    // added, the parcel is compared and re-synced as one order.
    WaiterOrder kitchenSide = *order;
    kitchenSide.items.insert(kitchenSide.items.end(), childLines.begin(), childLines.end());
    KitchenSent kitchen;
    addKitchenQuantities(kitchen, kitchenSide);
    // The comparison is with what was sent and not with the cart, so additions the cashier has not
    // fired do not trigger a re-sync.
    if (kitchen == c.read(orderSideProvider).kitchenSent) return;
    reconcileLog(QStringLiteral("fired parcel %1 edited — resyncing cart to the kitchen (keeping unfired additions)")
                     .arg(fired.number));
    c.notifier(currentOrderProvider).reconcileFiredParcel(kitchenSide);
}

}  // namespace

KitchenSent cartQuantities(const CurrentOrder &cart) {
    KitchenSent table;
    // A line of quantity 2 and parcelQty 3 adds 6 to its key; lines sharing a key are summed.
    for (const BillItem &line : cart.allFlattenedItems()) table[lineKeyOf(line)] += line.quantity * line.parcelQty;
    return table;
}

void addKitchenQuantities(KitchenSent &table, const WaiterOrder &order) {
    for (const WaiterOrderItem &line : order.items) table[waiterLineKeyOf(line)] += line.quantity;
}

void reconcileCartWithKitchen(state::ProviderContainer &c, const std::vector<WaiterOrder> &orders,
                              ListenerMemory &memory) {
    if (memory.sendsInFlight >= 1) return;
    // The pointers reach into the given list and serve this run only; a stamp that goes on
    // afterwards gets copies.
    QHash<QString, const WaiterOrder *> byId;
    byId.reserve(qsizetype(orders.size()));
    for (const WaiterOrder &order : orders) byId.insert(order.id, &order);

    const std::optional<AuthSession> &session = c.read(listenerSessionProvider);
    if (session && session->role == QLatin1String("admin"))
        healOrphans(c.read(waiter::waiterOrderServiceProvider), orders, byId, memory);

    // A held parcel loaded for payment keeps its cart as loaded. The check comes after the orphan
    // stamps, so those go on meanwhile.
    if (c.read(orderSideProvider).parcelOrderId) return;
    // Taken as a copy, because the rebuild writes this same field while the run still uses the
    // ids.
    const QStringList linked = c.read(orderSideProvider).linkedWaiterOrders;
    if (!linked.isEmpty()) {
        followLinkedOrders(c, orders, byId, linked, memory);
        return;
    }
    if (const std::optional<KotFired> fired = c.read(orderSideProvider).kotFired)
        followFiredParcel(c, orders, byId, *fired);
}

const state::Provider<void> cashierOrderReconcileProvider(QStringLiteral("cashierOrderReconcile"), [](state::Ref &ref) {
    using Live = state::AsyncValue<std::vector<WaiterOrder>>;
    state::ProviderContainer *container = &ref.container();
    // The listener shares ownership of the memory, so it stays alive as long as the listener does.
    const std::shared_ptr<ListenerMemory> memory = ref.read(listenerMemoryProvider);
    ref.listen<Live>(features::waiter::activeOrdersStreamProvider, [container, memory](const Live *, const Live &next) {
        const std::vector<WaiterOrder> *orders = next.valueOrNull();
        if (!orders) return;  // loading or failed: nothing to follow
        // An error ends only this run; the listener stays in place and tries again with the next
        // list.
        try {
            reconcileCartWithKitchen(*container, *orders, *memory);
        } catch (const std::exception &e) {
            reconcileLog(QStringLiteral("run failed: %1").arg(QString::fromUtf8(e.what())));
        }
    });
});

}  // namespace features::cashier
