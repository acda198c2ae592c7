#pragma once

// Keeps the cart in step with the kitchen orders it holds: every new list of active kitchen
// orders rebuilds the cart from its linked orders (adopting a waiter's later rounds), re-syncs a
// fired parcel, and on an admin's device stamps orphan later rounds with their first round's
// bill number. Reacts to lists only: a cart held for an order still landing is looked at again
// at the next list.

#include "core/state/providers.h"
#include "features/cashier/order/current_order.h"
#include "models/waiter_order.h"

#include <vector>

namespace features::cashier {

struct ListenerMemory;

// How long a linked order missing from the live list holds the cart.
inline constexpr int64_t kLandingHoldMs = 20'000;
// The orphan stamp's bounds on the parent read and on the write.
inline constexpr int64_t kOrphanStampMs = 8'000;

// Watched by the application's root for the whole run; never read for a value.
extern const state::Provider<void> cashierOrderReconcileProvider;

// One run over a list of active kitchen orders (the listener's body).
void reconcileCartWithKitchen(state::ProviderContainer &container, const std::vector<WaiterOrder> &orders,
                              ListenerMemory &memory);

// The quantity per line key: the cart's lines count quantity x parcelQty, kitchen lines their
// quantity. Equal when both have the same keys with the same quantities.
KitchenSent cartQuantities(const CurrentOrder &cart);
void addKitchenQuantities(KitchenSent &table, const WaiterOrder &order);

}  // namespace features::cashier
