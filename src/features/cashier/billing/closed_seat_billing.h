#pragma once

// Bills the seats that waiters closed on their tablets: every close batch (the rounds closed
// together) becomes one bill on the primary billing counter, and its rounds are marked billed.
// Across tills one batch is minted once: a cloud claim per batch decides who mints.

#include "core/state/providers.h"
#include "models/waiter_order.h"

#include <QCoroTask>

#include <cstdint>
#include <vector>

namespace features::cashier {

struct ListenerMemory;

// The bound on each round's billed mark.
inline constexpr int64_t kMarkBilledMs = 8'000;

// Fewer than two billing counters, or this device holds counter "1"; read from the stored
// settings and the cached counter claim at each call.
bool isPrimaryBillingCounter();

// Watched by the application's root for the whole run; never read for a value.
extern const state::Provider<void> closedOrderBillProvider;

// One run over a closed list (the listener's body): mints the bill of each batch in turn.
QCoro::Task<> billClosedSeats(state::ProviderContainer &container, std::vector<WaiterOrder> orders,
                              ListenerMemory *memory);

// Whether a role sees bills: "admin", "manager" and "cashier".
bool roleShowsBills(const QString &role);

}  // namespace features::cashier
