/*
 * Connects the waiter tablet's addresses to their screens. Each entry registers a builder that
 * reads its parameters from the location and creates the screen with the given container, so
 * registration itself creates no screen. It has to run before the navigator is asked for one of
 * these paths.
 */
#include "features/waiter_tablet/waiter_tablet_routes.h"

#include "core/router/screen_builders.h"
#include "core/state/provider_container.h"
#include "features/waiter_tablet/order/order_success_screen.h"
#include "features/waiter_tablet/order/order_taking_screen.h"
#include "features/waiter_tablet/shell/waiter_shell.h"

namespace features::waiter_tablet {

void registerWaiterTabletRoutes() {
    registerScreen(QStringLiteral("/waiter/tables"),
                   [](const Location &, state::ProviderContainer &c) { return new WaiterShell(c); });
    registerScreen(QStringLiteral("/waiter/order"), [](const Location &location, state::ProviderContainer &c) {
        const OrderParams params = orderParams(location);
        return new OrderTakingScreen(params.table, params.seat, c);
    });
    registerScreen(QStringLiteral("/waiter/order/success"), [](const Location &location, state::ProviderContainer &c) {
        const OrderSuccessParams params = orderSuccessParams(location);
        // The address carries no status, so `inputs.status` keeps its default, placed. The other
        // fields are those that orderSentAddress writes into the address.
        DetailsInputs inputs;
        inputs.table = params.table;
        inputs.seat = params.seat;
        inputs.orderId = params.id;
        inputs.count = params.count;
        inputs.total = params.total;
        return new OrderSuccessScreen(inputs, c);
    });
}

}  // namespace features::waiter_tablet
