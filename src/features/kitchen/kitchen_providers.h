#pragma once

// What the kitchen display reads: the signed-in kitchen member, the live order lists narrowed to
// that member's scope, the recent voids, the display gate and the zone names of the tables.

#include "core/state/providers.h"
#include "core/state/stream.h"
#include "features/kitchen/kitchen_board.h"
#include "features/kitchen/ticket_model.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/auth/current_staff_providers.h"
#include "models/staff.h"

#include <functional>
#include <optional>

namespace features::kitchen {

// The signed-in kitchen member (none: nobody; the display then goes to sign-in).
using auth::currentKitchenStaffProvider;
// The live lists the counter and the day close share (one listener per list and device): the
// active orders, their error text, the active orders within the member's scope, and the 25 most
// recently changed orders.
using waiter::activeOrdersErrorProvider;
using waiter::activeOrdersStreamProvider;
using waiter::kitchenFilteredOrdersProvider;
using waiter::kitchenRecentVoidsStreamProvider;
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
using waiter::ordersInKitchenScope;

}  // namespace features::kitchen
