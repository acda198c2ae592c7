/*
 * Bills seats whose kitchen rounds were closed elsewhere, without a cashier's action. A provider
 * listens for closed rounds awaiting a bill, groups them by close batch and mints one bill per
 * batch. Three guards stand against a second bill: a set of batches in progress, a lookup of local
 * bills, and a claim on the batch in the cloud. After a mint the rounds are marked billed, and the
 * dashboard, report and pending-bill providers are refreshed. Changes of session or zones trigger
 * a reload of the closed rounds, so batches skipped earlier get another turn.
 */
#include "features/cashier/billing/closed_seat_billing.h"

#include "core/database/database_service.h"
#include "core/database/repositories/bill_repository.h"
#include "core/database/repositories/settings_repository.h"
#include "core/device/counter_identity.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/result.h"
#include "features/cashier/billing/billing_providers.h"
#include "features/cashier/order/cashier_log.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/order/listener_memory.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/reports/reports_providers.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/tables/tables_providers.h"
#include "features/waiter/waiter_providers.h"

#include <QHash>

namespace features::cashier {

using features::waiter::WaiterOrderService;
using Claim = FirebaseService::CloseBatchClaim;

namespace {

using Batch = std::pair<QString, std::vector<WaiterOrder>>;

// The batches in order of first appearance; rounds without a batch or a payment method are left out.
std::vector<Batch> batchesOf(const std::vector<WaiterOrder> &orders) {
    std::vector<Batch> batches;
    // Maps each batch id to its index in the vector; an index stays valid when the vector grows,
    // unlike a pointer. Rounds of batches A, B, A give A with two rounds, then B with one.
    QHash<QString, std::size_t> at;
    for (const WaiterOrder &order : orders) {
        const QString key = order.closeBatchId.value_or(QString());
        if (key.isEmpty() || order.paymentMethod.value_or(QString()).trimmed().isEmpty()) continue;
        auto found = at.constFind(key);
        if (found == at.constEnd()) {
            found = at.insert(key, batches.size());
            batches.push_back({key, {}});
        }
        batches[*found].second.push_back(order);
    }
    return batches;
}

bool showsBills(const std::optional<AuthSession> &session) {
    return session && roleShowsBills(session->role);
}

// A local bill (cancelled ones too) carries the batch, or one of its rounds.
bool billedHere(const Batch &batch) {
    // Both kinds of id are checked because a seat's bill is stored under its batch id, while a
    // bill made for a single order carries that order's id.
    const BillRepository bills;
    if (bills.hasAnyBillForKitchenOrder(batch.first)) return true;
    for (const WaiterOrder &order : batch.second)
        if (bills.hasAnyBillForKitchenOrder(order.id)) return true;
    return false;
}

// Mints one batch's bill and marks its rounds; true when a bill was minted.
QCoro::Task<bool> billBatch(state::ProviderContainer *c, Batch batch, std::optional<Zone> zone) {
    const QString key = batch.first;
    auto claiming = FirebaseService::claimCloseBatch(key);
    // The claim comes before the mint, so a batch that is not granted uses no bill number.
    const Claim claim = co_await claiming;
    if (claim != Claim::granted) {
        if (claim == Claim::unavailable) closedBillLog(QStringLiteral("cloud unreachable — %1 waits").arg(key));
        co_return false;
    }
    const std::shared_ptr<BillingService> service = c->read(billingServiceProvider);
    auto minting = service->generateBillFromClosedOrders(batch.second, std::move(zone));
    const utils::Result<Bill> minted = co_await minting;
    if (!minted) {
        closedBillLog(QStringLiteral("failed for %1: %2").arg(key, minted.failure().cause));
        // Gives the claim back after a failed mint, so that the batch can be claimed again later.
        auto releasing = FirebaseService::releaseCloseBatch(key);
        co_await releasing;
        co_return false;
    }
    const Bill *bill = &minted.value();
    auto recording = FirebaseService::recordCloseBatchBill(key, bill->billNumber);
    co_await recording;
    // Each round has its own try block and a capped wait, so a failure on one doesn't keep the
    // others from being marked.
    for (const WaiterOrder &order : batch.second) {
        try {
            auto marking = async::withTimeout(c->read(features::waiter::waiterOrderServiceProvider)
                                                  .markBilled(order.id, bill->billNumber, bill->total),
                                              kMarkBilledMs);
            co_await marking;
        } catch (...) {
            // The local bill keeps the batch from a second mint.
            closedBillLog(QStringLiteral("marking %1 billed failed: %2").arg(order.id, utils::currentCause()));
        }
    }
    closedBillLog(QStringLiteral("minted %1 for seat close %2 (%3 round(s))")
                      .arg(bill->billNumber, key)
                      .arg(batch.second.size()));
    co_return true;
}

}  // namespace

// The comparison is exact and case-sensitive; any other role gets no automatic billing.
bool roleShowsBills(const QString &role) {
    return role == QLatin1String("admin") || role == QLatin1String("manager") || role == QLatin1String("cashier");
}

// With two or more counters only counter "1" bills closed seats, so the counters don't compete for
// the same batch. A shop with fewer than two counters, or without settings, counts as primary.
bool isPrimaryBillingCounter() {
    const std::shared_ptr<RestaurantSettings> settings = SettingsRepository().getSettings();
    return !settings || settings->billingCounters < 2 || CounterIdentity::cachedCounterId() == QLatin1String("1");
}

// Handles the batches one after another and leaves early when this device should not bill: no
// suitable role, not the primary counter, a restore under way, or no stored settings. A skipped
// batch is not remembered, so it is looked at again on the next delivery of closed rounds.
QCoro::Task<> billClosedSeats(state::ProviderContainer &container, std::vector<WaiterOrder> orders,
                              ListenerMemory *memory) {
    state::ProviderContainer *c = &container;
    if (!showsBills(c->read(listenerSessionProvider))) co_return;
    if (!isPrimaryBillingCounter() || FirebaseService::isRestoring()) co_return;
    if (!DatabaseService::hasSettings()) co_return;
    const std::vector<Batch> batches = batchesOf(orders);
    if (batches.empty()) co_return;
    const bool zonesLoaded = c->read(features::waiter::firestoreZonesProvider).hasValue();

    bool minted = false;
    for (const Batch &batch : batches) {
        const WaiterOrder &first = batch.second.front();
        // Rounds with a table number of 1 or more wait until the zones have loaded, since the bill
        // would otherwise miss its zone charge. Rounds without a table go ahead with no zone.
        if (first.tableNumber >= 1 && !zonesLoaded) continue;  // its zone charge needs the zones
        // Runs can overlap, because the listener starts each one without waiting for the last.
        // There is no co_await between this check and the insert below, so another run on the same
        // thread can't slip in between.
        if (memory->closeBatchesInProgress.contains(batch.first)) continue;
        if (billedHere(batch)) continue;
        memory->closeBatchesInProgress.insert(batch.first);
        std::optional<Zone> zone;
        if (first.tableNumber >= 1) {
            const QHash<int64_t, Zone> &zones = c->read(features::waiter::tableNumberToZoneProvider);
            if (auto it = zones.constFind(first.tableNumber); it != zones.constEnd()) zone = *it;
        }
        try {
            auto billing = billBatch(c, batch, std::move(zone));
            // The awaited call stands on the left of the || on purpose: the other way round, one
            // minted batch would short-circuit the rest and they would never be billed.
            minted = co_await billing || minted;
        } catch (const std::exception &e) {
            // Logs the failure and carries on, so one batch doesn't stop those after it, and its
            // id still leaves the in-progress set below.
            closedBillLog(QStringLiteral("failed for %1: %2").arg(batch.first, QString::fromUtf8(e.what())));
        }
        memory->closeBatchesInProgress.remove(batch.first);
    }
    // The refresh happens once for the whole run, and only if at least one bill was made.
    if (!minted) co_return;
    c->invalidate(features::dashboard::dashboardDataProvider);
    c->invalidate(features::reports::reportBillsProvider);
    c->invalidate(pendingBillsProvider);
}

const state::Provider<void> closedOrderBillProvider(QStringLiteral("closedOrderBill"), [](state::Ref &ref) {
    using Session = std::optional<AuthSession>;
    using Zones = state::AsyncValue<std::vector<Zone>>;
    using Closed = state::AsyncValue<std::vector<WaiterOrder>>;
    state::ProviderContainer *container = &ref.container();
    ListenerMemory *memory = ref.read(listenerMemoryProvider).get();
    ref.listen<Session>(listenerSessionProvider, [container](const Session *previous, const Session &next) {
        // Reloads only on the change from a session that doesn't show bills to one that does, such
        // as a cashier signing in after a waiter. Later session updates with a billing role don't
        // trigger it again.
        if (!(previous && showsBills(*previous)) && showsBills(next))
            container->invalidate(features::waiter::closedAwaitingBillProvider);
    });
    ref.listen<Zones>(features::waiter::firestoreZonesProvider, [container](const Zones *previous, const Zones &next) {
        // Fires when the zones first get a value, which gives the table batches skipped above
        // their next chance.
        if (!(previous && previous->hasValue()) && next.hasValue())
            container->invalidate(features::waiter::closedAwaitingBillProvider);
    });
    ref.listen<Closed>(
        features::waiter::closedAwaitingBillProvider, [container, memory](const Closed *, const Closed &next) {
            const std::vector<WaiterOrder> *orders = next.valueOrNull();
            if (!orders) return;
            // The rounds are passed by value, so the running coroutine keeps its own copy when the
            // provider moves on to a newer list.
            async::fireAndForget(billClosedSeats(*container, *orders, memory), QStringLiteral("closedOrderBill"));
        });
});

}  // namespace features::cashier
