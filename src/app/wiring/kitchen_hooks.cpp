#include "app/wiring/app_wiring.h"

#include "core/router/navigator.h"
#include "features/inventory/stock_request_screen.h"

namespace app_wiring {

std::function<void(QWidget *)> stockRequestHook() {
    return [](QWidget *) {
        if (Navigator *navigator = rootNavigator())
            navigator->pushScreen(QStringLiteral("/kitchen/request-stock"),
                                  new features::inventory::StockRequestScreen(navigator->container()));
    };
}

}  // namespace app_wiring
