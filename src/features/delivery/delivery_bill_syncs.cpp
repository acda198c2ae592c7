/*
 * Keeps stored bills in step with delivery orders through three listeners: one voids the bills of
 * cancelled orders, one repairs bills and mints those of delivered web orders, and one copies
 * final payments. The first two start coroutines that are not awaited, so passes can overlap and
 * read the session again after waiting. The payment sync walks its orders synchronously and
 * remembers how far it came. A pass that changes bills ends in billsChanged, which makes the
 * dashboard and reports read them again.
 */
#include "features/delivery/delivery_bill_syncs.h"

#include "core/billing/bill_number_hooks.h"
#include "core/database/database_service.h"
#include "core/database/repositories/bill_repository.h"
#include "core/database/repositories/settings_repository.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/result.h"
#include "features/dashboard/bill_live_sync.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/delivery/delivery_figures.h"
#include "features/delivery/delivery_log.h"
#include "features/delivery/delivery_providers.h"
#include "features/delivery/delivery_services.h"
#include "features/waiter/live/live_order_providers.h"

#include <algorithm>

namespace features::delivery {

using Claim = FirebaseService::CloseBatchClaim;
using Live = state::AsyncValue<std::vector<WaiterOrder>>;
using LiveBook = state::AsyncValue<DeliveryBookView>;

namespace {

// Text of blanks only counts as missing, so "  " gives the fallback; other text comes back
// trimmed.
QString orDefault(const std::optional<QString> &text, const QString &fallback) {
    const QString t = text ? text->trimmed() : QString();
    return t.isEmpty() ? fallback : t;
}

// Mints one web order's bill under the cloud claim; true when a bill was made.
QCoro::Task<bool> mintOne(state::ProviderContainer *c, WaiterOrder order) {
    auto claiming = FirebaseService::claimDeliveryBill(order.id);
    // The claim is taken before any billing, so a refused or unreachable claim ends here with no
    // bill made. Nothing is remembered about the order, so a later pass may try it again.
    const FirebaseService::BillClaim claim = co_await claiming;
    if (claim.outcome == Claim::refused) {
        customerDeliveryBillLog(QStringLiteral("skipped %1: billed on another device%2")
                                    .arg(order.id, claim.billNumber.isEmpty() ? QString()
                                                                              : QStringLiteral(" as ") + claim.billNumber));
        co_return false;
    }
    if (claim.outcome == Claim::unavailable) {
        customerDeliveryBillLog(QStringLiteral("cloud unreachable — %1 waits").arg(order.id));
        co_return false;
    }
    const DeliveryDeskServices services = c->read(deliveryDeskServicesProvider);
    std::optional<Bill> bill;
    try {
        // Thrown inside the try so that a missing service takes the same way out as failed
        // billing: a log line, then the release of the claim.
        if (!services.billOrder) throw std::runtime_error("no billing service");
        DeliveryBillRequest request;
        request.unattended = true;
        auto billing = services.billOrder(order, request);
        bill = co_await billing;
    } catch (const std::exception &) {
        customerDeliveryBillLog(QStringLiteral("failed for %1: %2").arg(order.id, utils::errorText(std::current_exception())));
    }
    // Reached with no bill both after an exception and when billing answers none. The claim must
    // be given back, or it would go on standing for a bill that does not exist. The release sits
    // after the try because C++ allows no co_await inside a catch handler.
    if (!bill) {
        auto releasing = FirebaseService::releaseDeliveryBill(order.id);
        co_await releasing;
        co_return false;
    }
    auto recording = FirebaseService::recordDeliveryBill(order.id, bill->billNumber);
    co_await recording;
    customerDeliveryBillLog(QStringLiteral("minted %1 for web delivery %2 (%3)")
                                .arg(bill->billNumber, order.displayOrderNumber(), order.id));
    co_return true;
}

// Used twice: by the listener to keep its list short, and by the pass itself, which can be handed
// any list.
bool mintable(const WaiterOrder &order) {
    return order.orderType == QLatin1String("Delivery") && order.waiterId == QLatin1String("web_customer") &&
           order.status == OrderStatus::delivered;
}

}  // namespace

void billsChanged(state::ProviderContainer &container) {
    container.invalidate(dashboard::dashboardDataProvider);
    dashboard::invalidateReportBills(container);
}

// The list is taken by value so that it outlives the caller's copy while the coroutine is
// suspended. The container is only referred to and must outlive the pass.
QCoro::Task<> voidCancelledOrderBills(state::ProviderContainer &container, std::vector<WaiterOrder> cancelled) {
    state::ProviderContainer *c = &container;
    if (cancelled.empty()) co_return;
    // The first snapshot comes while the start prepares the bill index.
    auto indexed = BillRepository::afterIndexPreparation();
    co_await indexed;
    // Read after the wait, so the session that counts is the one present once the index is ready.
    if (!roleShowsBills(c->read(deskSessionProvider))) co_return;
    const BillRepository bills;
    bool found = false;
    for (const WaiterOrder &order : cancelled) {
        const BillRepository::BillPtr bill = bills.getByKitchenOrderId(order.id);
        if (!bill) continue;
        found = true;
        const QString number = bill->billNumber;
        VoidOptions options;
        // The order is already cancelled, which is what led here, so the void is told not to
        // cascade back to it.
        options.cascadeToOrder = false;
        options.automatic = true;
        auto voiding = bills.voidBill(bill->id, orDefault(order.cancelledBy, QStringLiteral("System")),
                                      orDefault(order.cancelReason, QStringLiteral("Order cancelled")), options);
        co_await voiding;
        cancelledBillVoidLog(QStringLiteral("voided %1 (order %2 cancelled)").arg(number, order.id));
    }
    if (found) billsChanged(*c);
}

// The gates narrow step by step: a role that shows bills, then an admin or at least two billing
// counters for the repair, then an admin on the primary counter for minting. Orders are therefore
// ignored on a device that only repairs.
QCoro::Task<> billCustomerDeliveries(state::ProviderContainer &container, std::vector<WaiterOrder> orders,
                                     std::shared_ptr<CustomerBillMemory> memory) {
    state::ProviderContainer *c = &container;
    // The first pass comes while the start prepares the bill index.
    auto indexed = BillRepository::afterIndexPreparation();
    co_await indexed;
    const std::optional<AuthSession> session = c->read(deskSessionProvider);
    if (!roleShowsBills(session)) co_return;
    const std::shared_ptr<RestaurantSettings> settings = SettingsRepository().getSettings();
    // Missing settings count as 0 counters, which leaves only an admin. With 1 counter another
    // role stops at the next line; with 2 it goes on to the repair and stops before minting.
    const int64_t counters = settings ? settings->billingCounters : 0;
    if (!(session->role == QLatin1String("admin") || counters >= 2)) co_return;
    // Leaves before repairDone is set, so the repair is still due on a later pass.
    if (FirebaseService::isRestoring() || !DatabaseService::hasSettings()) co_return;

    const BillRepository bills;
    if (!memory->repairDone) {
        // Set before the await, so a pass that starts while this one is suspended does not begin a
        // second repair. A failure clears it again for the next pass, and this pass still goes on
        // to minting.
        memory->repairDone = true;
        try {
            auto repairing = bills.repairBillData(deviceBillNumbering());
            const int fixed = co_await repairing;
            if (fixed > 0) {
                billRepairLog(QStringLiteral("fixed %1 duplicate bill(s)").arg(fixed));
                billsChanged(*c);
            }
        } catch (const std::exception &) {
            billRepairLog(QStringLiteral("failed: %1").arg(utils::errorText(std::current_exception())));
            memory->repairDone = false;
        }
    }

    // The session may have changed during the repair's await, so the earlier copy is not enough to
    // decide on minting.
    const std::optional<AuthSession> now = c->read(deskSessionProvider);
    if (!now || now->role != QLatin1String("admin")) co_return;
    const DeliveryDeskServices services = c->read(deliveryDeskServicesProvider);
    // A device without this check counts as not primary and mints nothing.
    if (!services.isPrimaryBillingCounter || !services.isPrimaryBillingCounter()) co_return;

    // Looked up after the repair and once for the whole list. The loop adds to this set, so an id
    // listed twice is tried once per pass, even when its first try fails.
    QSet<QString> billed = bills.kitchenOrderIdsWithAnyBill(orders);
    bool minted = false;
    for (const WaiterOrder &order : orders) {
        if (!mintable(order) || memory->inFlight.contains(order.id) || billed.contains(order.id)) continue;
        // The memory is shared with overlapping passes: while this order awaits its claim or its
        // bill, another pass sees the id here and skips it.
        memory->inFlight.insert(order.id);
        billed.insert(order.id);
        try {
            auto minting = mintOne(c, order);
            // The await stands on the left on purpose. Written as "minted || co_await minting",
            // the result of every order after the first success would no longer be awaited.
            minted = co_await minting || minted;
        } catch (const std::exception &) {
            customerDeliveryBillLog(QStringLiteral("failed for %1: %2").arg(order.id, utils::errorText(std::current_exception())));
        }
        // Placed after the catch so that it runs on success and on failure; an id left behind
        // would block the order for the life of the listener.
        memory->inFlight.remove(order.id);
    }
    if (minted) billsChanged(*c);
}

// Wraps the list as a walk. Capturing it by reference is enough because the walk is finished
// before this call returns.
int syncDeliveryBills(state::ProviderContainer &container, const std::vector<WaiterOrder> &orders) {
    return syncDeliveryBills(container, [&orders](const OrderVisit &visit) {
        for (const WaiterOrder &order : orders) visit(order);
    });
}

// The visitor captures locals by reference, so a walk must call it before returning and must not
// keep it. The answer counts bills handed over for saving, not saves that have finished.
int syncDeliveryBills(state::ProviderContainer &container, const OrderWalk &walk) {
    const BillRepository bills;
    int updated = 0;
    walk([&](const WaiterOrder &order) {
        if (order.status != OrderStatus::delivered || !order.paymentMethod) return;
        // Only the delivered orders' bills are read, never every bill of the box.
        const BillRepository::BillPtr stored = bills.getByKitchenOrderId(order.id);
        if (!stored) return;
        // Most delivered orders' bills already carry their payment: settled without a copy.
        const QString &typed = *order.paymentMethod;
        // This quick test compares the untrimmed method. " Cash " against a stored "Cash" falls
        // through and is settled by the trimmed comparison below. "Split" always falls through,
        // since its two amounts have to be compared as well.
        if (stored->paymentMethod == typed && stored->isPickup == order.isPickup && typed != QLatin1String("Split")) return;
        if (isPartnerOrder(order)) return;
        const QString method = typed.trimmed();
        if (method.isEmpty() || OrderChannel::isSettlementMethod(method)) return;
        const bool split = method == QLatin1String("Split");
        // A bill stored as Split with 200 cash and 300 card is due when the order now says 250 and
        // 250, although the method is the same. A changed pickup flag alone is enough too.
        const bool due = stored->paymentMethod != method ||
                         (split && (stored->splitCash != order.splitCash || stored->splitCard != order.splitCard)) ||
                         stored->isPickup != order.isPickup;
        if (!due) return;
        // Changes go onto a copy, so the stored bill stays as it was until the save.
        Bill bill = *stored;
        bill.isPickup = order.isPickup;
        bill.paymentMethod = method;
        if (split) {
            bill.splitCash = order.splitCash;
            bill.splitCard = order.splitCard;
        }
        // The local save and the cloud sync are both started without waiting, so the walk goes on
        // whatever becomes of them.
        async::fireAndForget(bills.save(bill), QStringLiteral("deliveryBillSync"));
        async::fireAndForget(FirebaseService::syncBill(bill), QStringLiteral("deliveryBillSync"));
        deliveryBillSyncLog(QStringLiteral("%1: method=%2%3 (order %4)")
                                .arg(bill.billNumber, method, order.isPickup ? QStringLiteral(" pickup") : QString(),
                                     order.id));
        ++updated;
    });
    if (updated > 0) billsChanged(container);
    return updated;
}

const state::Provider<void> cancelledOrderBillVoidProvider("cancelledOrderBillVoid", [](state::Ref &ref) {
    state::ProviderContainer *c = &ref.container();
    // Each emission that has a value starts a pass over the whole list, not only over newly
    // cancelled orders.
    ref.listen<Live>(waiter::todayCancelledOrdersStreamProvider, [c](const Live *, const Live &next) {
        const std::vector<WaiterOrder> *orders = next.valueOrNull();
        if (!orders) return;
        async::fireAndForget(voidCancelledOrderBills(*c, *orders), QStringLiteral("cancelledBillVoid"));
    });
});

const state::Provider<void> customerDeliveryBillProvider("customerDeliveryBill", [](state::Ref &ref) {
    state::ProviderContainer *c = &ref.container();
    // Created once per listener and shared by its passes; a pass still running holds its own
    // reference to it.
    auto memory = std::make_shared<CustomerBillMemory>();
    ref.listen<LiveBook>(deliveryBookProvider, [c, memory](const LiveBook *, const LiveBook &next) {
        if (!next.valueOrNull()) return;
        // Only delivered web orders can need a bill, and only the owner's device mints: the pass
        // gets those orders (newest first, as the list gives them), and none on other devices,
        // where it still repairs.
        std::vector<WaiterOrder> orders;
        const std::optional<AuthSession> session = c->read(deskSessionProvider);
        if (session && session->role == QLatin1String("admin")) {
            bookOf(next).forEachUnordered([&](const WaiterOrder &order) {
                if (mintable(order)) orders.push_back(order);
            });
            // The book's walk has no fixed order, so equal creation times are settled by id to
            // give the same sequence every time.
            std::sort(orders.begin(), orders.end(), [](const WaiterOrder &a, const WaiterOrder &b) {
                const int64_t at = a.createdAt.microsecondsSinceEpoch();
                const int64_t bt = b.createdAt.microsecondsSinceEpoch();
                return at != bt ? at > bt : a.id < b.id;
            });
        }
        async::fireAndForget(billCustomerDeliveries(*c, std::move(orders), memory),
                             QStringLiteral("customerDeliveryBill"));
    });
});

namespace {

// Where the bill sync's last pass left off: an order that has not changed since, whose bill has
// not changed either, would be judged the same again.
struct BillSyncMemo {
    std::weak_ptr<const DeliveryBook> book;  // weak: a later book may take the same address
    uint64_t stamp = 0;
    uint64_t billsRevision = 0;
    // Stays false until a pass finishes without updating a bill, so the first pass is a full one.
    bool valid = false;
};

}  // namespace

const state::Provider<void> deliveryBillSyncProvider("deliveryBillSync", [](state::Ref &ref) {
    state::ProviderContainer *c = &ref.container();
    auto memo = std::make_shared<BillSyncMemo>();
    ref.listen<LiveBook>(deliveryBookProvider, [c, memo](const LiveBook *, const LiveBook &next) {
        if (!next.valueOrNull()) return;
        const std::shared_ptr<const DeliveryBook> &held = next.valueOrNull()->book;
        if (!held) return;
        const DeliveryBook &book = *held;
        // Read before the pass, so a bill change made during it does not get counted as already
        // seen.
        const uint64_t billsRevision = DatabaseService::billsBox().revision();
        try {
            // An expired book locks to null, which never equals the held one. A change in the
            // bills' revision also forces a full pass, because a bill can need its payment even
            // though its order has not changed.
            bool sinceLast = memo->valid && memo->book.lock() == held && memo->billsRevision == billsRevision;
            int updated = 0;
            if (sinceLast)
                updated = syncDeliveryBills(*c, [&](const OrderVisit &visit) {
                    // The walk runs inside the call, so sinceLast is already up to date at the
                    // next test. If the book cannot tell what changed, no order was visited and
                    // the full walk takes over.
                    sinceLast = book.changedSince(memo->stamp, visit);
                });
            if (!sinceLast)
                updated = syncDeliveryBills(*c, [&book](const OrderVisit &visit) { book.forEachUnordered(visit); });
            // A pass that wrote bills, or failed, looks at every order again next time.
            *memo = BillSyncMemo{held, book.stamp(), billsRevision, updated == 0};
        } catch (const std::exception &) {
            // The old stamp cannot be relied on after a failure partway, so the next pass starts
            // from every order.
            memo->valid = false;
            deliveryBillSyncLog(QStringLiteral("failed: %1").arg(utils::errorText(std::current_exception())));
        }
    });
});

}  // namespace features::delivery
