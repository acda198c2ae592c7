#pragma once

// The stock items (by name, replaced whole after every change) with every stock change the
// screens make, the kitchen's stock requests as the cloud lists them, the pending count, and
// the live mirror of other devices' stock into the boxes.

#include "core/database/repositories/inventory_repository.h"
#include "core/state/business_scoped.h"
#include "core/state/providers.h"
#include "models/inventory.h"

#include <QCoroTask>

#include <optional>
#include <vector>

namespace features::inventory {

using InventoryItems = std::vector<InventoryRepository::ItemPtr>;
using InventoryRequests = std::vector<InventoryRequest>;

// Each change waits for the repository and then reloads the list, also when the repository
// threw; the error then reaches the caller.
class InventoryNotifier final : public state::StateNotifier<InventoryItems> {
public:
    explicit InventoryNotifier(InventoryRepository repository);

    // Stores the item; a quantity above 0 is recorded as opening stock.
    QCoro::Task<> addItem(InventoryItem item);
    // Stores the item as given; no movement.
    QCoro::Task<> updateItem(InventoryItem item);
    // The counted quantity replaces the stock; a difference is recorded as a correction.
    QCoro::Task<> adjustQuantity(InventoryItem item, double counted);
    // Takes stock out (it may go below 0); a quantity not above 0 changes nothing.
    QCoro::Task<> consume(InventoryItem item, double quantity, QString note,
                          QString source = QStringLiteral("manual"));
    // Adds stock at the paid rate (the item's own when none) and moves its average cost.
    QCoro::Task<> restock(InventoryItem item, double quantity, std::optional<double> rate, QString note);
    // The item leaves the box and the cloud; its movements stay.
    QCoro::Task<> removeItem(QString id);
    // Newest first; the list is untouched.
    InventoryRepository::Movements movementsFor(const QString &itemId) const;
    InventoryItems reload();

private:
    QCoro::Task<> thenReload(QCoro::Task<> change);

    InventoryRepository repository_;
};

inline const auto inventoryRepositoryProvider =
    state::Provider<InventoryRepository>("inventoryRepository", [](state::Ref &) { return InventoryRepository(); });
inline const auto inventoryItemsProvider = state::StateNotifierProvider<InventoryNotifier>(
    "inventoryItems",
    [](state::Ref &ref) { return std::make_unique<InventoryNotifier>(ref.watch(inventoryRepositoryProvider)); });
ZERBANO_RELOADED_FROM_BOX(inventoryItemsProvider, state::ReloadSlot::stockItems);

// The requests of "inventory_requests" of the active business, in the collection's order.
extern const state::StreamProvider<InventoryRequests> inventoryRequestsProvider;
// The requests whose status is exactly "pending"; 0 while the list loads or failed.
extern const state::Provider<int> pendingRequestCountProvider;
int pendingCount(const state::AsyncValue<InventoryRequests> &requests);

// No value: the live mirror of other devices' stock items and movements into the boxes; its
// refresh reloads the list.
extern const state::Provider<void> inventoryLiveSyncProvider;

}  // namespace features::inventory
