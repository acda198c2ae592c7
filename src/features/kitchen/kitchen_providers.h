#pragma once

// What the kitchen display reads: the signed-in kitchen member, the live order lists narrowed to
// that member's scope, the recent voids, the display gate and the zone names of the tables.

#include "core/state/providers.h"
#include "core/state/stream.h"
#include "features/kitchen/kitchen_board.h"
#include "features/kitchen/ticket_model.h"
#include "features/waiter/staff/current_staff_providers.h"
#include "models/staff.h"

#include <functional>
#include <optional>

namespace features::kitchen {

// Where the live lists come from: the order service and the cloud's switch (pictures and tests
// set lists of their own).
struct KitchenSources {
    std::function<state::Stream<Orders>()> active;
    std::function<state::Stream<Orders>()> recentVoids;
    std::function<state::Stream<KitchenGate>()> displayState;
};
extern const state::StateProvider<KitchenSources> kitchenSourcesProvider;

// The signed-in kitchen member (none: nobody; the display then goes to sign-in).
using waiter::currentKitchenStaffProvider;
// The live active orders, newest first; invalidating it subscribes afresh.
extern const state::StreamProvider<Orders> activeOrdersStreamProvider;
// The error of the active list as text while it is in error.
extern const state::Provider<std::optional<QString>> activeOrdersErrorProvider;
// The active orders within the member's scope (loading and errors pass through).
extern const state::Provider<state::AsyncValue<Orders>> kitchenFilteredOrdersProvider;
// The 25 most recently changed orders, latest first.
extern const state::StreamProvider<Orders> kitchenRecentVoidsStreamProvider;
// The cloud's switch, or the settings' while the cloud has given none.
extern const state::StreamProvider<KitchenGate> kitchenDisplayStateStreamProvider;
extern const state::Provider<KitchenGate> kitchenDisplayGateProvider;
// Table number to zone name, from the floor's live table and zone lists.
extern const state::Provider<ZoneNames> tableNumberToZoneNameProvider;

// The hooks other areas fill: the rider sheet, the stock request page, the help button.
struct KitchenHooks {
    std::function<void(QWidget *from, const WaiterOrder &order)> assignRider;
    std::function<void(QWidget *from)> requestStock;
    std::function<QWidget *(QWidget *parent)> helpButton;
};
extern const state::Provider<KitchenHooks> kitchenHooksProvider;

// Narrows `orders` to the scope: all keeps them, dining drops parcels, parcel keeps only them.
Orders ordersInScope(const Orders &orders, KitchenScope scope);

}  // namespace features::kitchen
