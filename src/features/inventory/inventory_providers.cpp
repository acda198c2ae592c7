/*
 * Keeps the stock list in step with the repository and with other devices. Each change in the
 * notifier goes to its repository and through thenReload(), so the state is read back from storage
 * rather than patched. Cloud requests feed a derived pending count, and the live sync provider
 * reloads the same list and invalidates the dashboard figures that depend on stock used.
 */
#include "features/inventory/inventory_providers.h"

#include "core/firebase/firebase_service.h"
#include "core/sync/back_office_mirrors.h"
#include "core/utils/async.h"
#include "features/dashboard/bill_live_sync.h"
#include "features/dashboard/dashboard_providers.h"

namespace features::inventory {

// The base is initialised before repository_, so getAllItems() runs on the parameter before it is
// moved from; repository_ cannot be used for that first read.
InventoryNotifier::InventoryNotifier(InventoryRepository repository)
    : state::StateNotifier<InventoryItems>(repository.getAllItems()), repository_(std::move(repository)) {}

InventoryItems InventoryNotifier::reload() {
    setState(repository_.getAllItems());
    return state();
}

InventoryRepository::Movements InventoryNotifier::movementsFor(const QString &itemId) const {
    return repository_.getItemMovements(itemId);
}

// self keeps the notifier alive until the change has ended, even if its provider is dropped
// meanwhile; reload() would otherwise run on a destroyed object.
QCoro::Task<> InventoryNotifier::thenReload(QCoro::Task<> change) {
    return async::thenAlways(std::move(change), [self = shared_from_this(), this] { reload(); });
}

QCoro::Task<> InventoryNotifier::addItem(InventoryItem item) {
    return thenReload(repository_.addItemWithOpeningStock(std::move(item)));
}

QCoro::Task<> InventoryNotifier::updateItem(InventoryItem item) {
    return thenReload(repository_.saveItem(std::move(item)));
}

QCoro::Task<> InventoryNotifier::adjustQuantity(InventoryItem item, double counted) {
    return thenReload(repository_.adjustQuantity(std::move(item), counted));
}

QCoro::Task<> InventoryNotifier::consume(InventoryItem item, double quantity, QString note, QString source) {
    return thenReload(repository_.consume(std::move(item), std::move(note), std::move(source), quantity));
}

QCoro::Task<> InventoryNotifier::restock(InventoryItem item, double quantity, std::optional<double> rate,
                                         QString note) {
    return thenReload(repository_.restock(std::move(item), rate, std::move(note), quantity));
}

QCoro::Task<> InventoryNotifier::removeItem(QString id) {
    return thenReload(repository_.deleteItem(std::move(id)));
}

const state::StreamProvider<InventoryRequests> inventoryRequestsProvider(
    "inventoryRequests", [](state::Ref &) { return FirebaseService::streamInventoryRequests(); });
ZERBANO_BUSINESS_SCOPED(inventoryRequestsProvider, state::ScopedSlot::inventoryRequests);

int pendingCount(const state::AsyncValue<InventoryRequests> &requests) {
    // Null while no list is at hand, which counts as 0; of pending, fulfilled, pending the result
    // is 2.
    const InventoryRequests *list = requests.valueOrNull();
    if (!list) return 0;
    int count = 0;
    for (const InventoryRequest &request : *list)
        if (request.status == QLatin1String("pending")) ++count;
    return count;
}

const state::Provider<int> pendingRequestCountProvider(
    "pendingRequestCount", [](state::Ref &ref) { return pendingCount(ref.watch(inventoryRequestsProvider)); });

const state::Provider<void> inventoryLiveSyncProvider("inventoryLiveSync", [](state::Ref &ref) {
    livesync::runStockLiveSync(ref, [ref]() mutable {
        // The sync may call back after the provider is gone; ref must not be used then.
        if (!ref.mounted()) return;
        ref.notifier(inventoryItemsProvider).reload();
        // Stock used counts against the day's profit.
        ref.invalidate(features::dashboard::dashboardDataProvider);
        features::dashboard::invalidateReportBills(ref.container());
    });
});
ZERBANO_BUSINESS_SCOPED(inventoryLiveSyncProvider, state::ScopedSlot::inventoryLiveSync);

}  // namespace features::inventory
