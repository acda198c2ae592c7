#pragma once

// The pages the inventory screen opens on top of itself; without a router (pictures) nothing opens.

#include "core/state/state_fwd.h"

#include <QString>

#include <functional>

namespace features::inventory {

inline const QString kInventoryPath = QStringLiteral("/settings/inventory");

// The item's history; its "Edit item" closes it and runs `edit`.
void pushItemHistory(const QString &itemId, std::function<void()> edit, state::ProviderContainer &container);
void pushStockRequests(state::ProviderContainer &container);
// "/settings/inventory" and the kitchen's stock request page on the router.
void registerInventoryPages();

}  // namespace features::inventory
