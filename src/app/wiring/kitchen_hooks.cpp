/*
 * Gives the kitchen display three hooks into other features: assigning a rider, asking for stock
 * and a help button. The rider sheet and the help button use the container captured here, while
 * the stock page takes that of the root navigator it is pushed on.
 */
#include "app/wiring/app_wiring.h"

#include "core/router/navigator.h"
#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "features/delivery/assign_sheet.h"
#include "features/help/demo_help_button.h"
#include "features/inventory/stock_request_screen.h"
#include "features/kitchen/kitchen_providers.h"

namespace app_wiring {

state::Override kitchenHooksOverride() {
    return features::kitchen::kitchenHooksProvider.overrideWith([](state::Ref &ref) {
        state::ProviderContainer *c = &ref.container();
        features::kitchen::KitchenHooks hooks;
        hooks.assignRider = [c](QWidget *from, const WaiterOrder &order) {
            async::fireAndForget(features::delivery::showDeliveryAssignSheet(from, *c, order),
                                 QStringLiteral("deliveryDesk"));
        };
        // "Request stock": the kitchen's stock request page over the kitchen display.
        hooks.requestStock = [](QWidget *) {
            // The navigator is looked up at each press; when there is none, the press does
            // nothing.
            if (Navigator *navigator = rootNavigator())
                navigator->pushScreen(QStringLiteral("/kitchen/request-stock"),
                                      new features::inventory::StockRequestScreen(navigator->container()));
        };
        hooks.helpButton = [c](QWidget *parent) -> QWidget * {
            return new features::help::DemoHelpButton(QStringLiteral("kitchen"), *c, parent);
        };
        return hooks;
    });
}

}  // namespace app_wiring
