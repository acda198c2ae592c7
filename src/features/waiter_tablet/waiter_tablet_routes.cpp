#include "features/waiter_tablet/waiter_tablet_routes.h"

#include "core/router/screen_builders.h"
#include "features/waiter_tablet/order/order_success_screen.h"
#include "features/waiter_tablet/order/order_taking_screen.h"
#include "features/waiter_tablet/shell/waiter_shell.h"

namespace features::waiter_tablet {

void registerWaiterTabletRoutes() {
    registerScreen(QStringLiteral("/waiter/tables"), [](const Location &) { return new WaiterShell; });
    registerScreen(QStringLiteral("/waiter/order"), [](const Location &location) {
        const OrderParams params = orderParams(location);
        return new OrderTakingScreen(params.table, params.seat);
    });
    registerScreen(QStringLiteral("/waiter/order/success"), [](const Location &location) {
        const OrderSuccessParams params = orderSuccessParams(location);
        DetailsInputs inputs;
        inputs.table = params.table;
        inputs.seat = params.seat;
        inputs.orderId = params.id;
        inputs.count = params.count;
        inputs.total = params.total;
        return new OrderSuccessScreen(inputs);
    });
}

}  // namespace features::waiter_tablet
