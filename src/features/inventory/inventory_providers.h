#pragma once

// The stock items, by name, replaced whole on every reload.

#include "core/database/repositories/inventory_repository.h"
#include "core/state/business_scoped.h"
#include "core/state/providers.h"

#include <vector>

namespace features::inventory {

using InventoryItems = std::vector<InventoryRepository::ItemPtr>;

class InventoryNotifier final : public state::StateNotifier<InventoryItems> {
public:
    explicit InventoryNotifier(InventoryRepository repository)
        : state::StateNotifier<InventoryItems>(repository.getAllItems()), repository_(std::move(repository)) {}

    InventoryItems reload() {
        setState(repository_.getAllItems());
        return state();
    }

private:
    InventoryRepository repository_;
};

inline const auto inventoryRepositoryProvider =
    state::Provider<InventoryRepository>("inventoryRepository", [](state::Ref &) { return InventoryRepository(); });
inline const auto inventoryItemsProvider = state::StateNotifierProvider<InventoryNotifier>(
    "inventoryItems",
    [](state::Ref &ref) { return std::make_unique<InventoryNotifier>(ref.watch(inventoryRepositoryProvider)); });
ZERBANO_RELOADED_FROM_BOX(inventoryItemsProvider, state::ReloadSlot::stockItems);

}  // namespace features::inventory
