/*
 * Runs switchBusiness() bound to a screen and reports how it ended, both on the screen and to the
 * caller.
 */
#include "features/businesses/switch_flow.h"

#include "core/widgets/widget_task.h"
#include "features/businesses/business_switch.h"
#include "features/signin/screen_helpers.h"

#include <QWidget>

namespace features::businesses {

QCoro::Task<utils::Result<>> switchFrom(QWidget *screen, state::ProviderContainer &container, QString id,
                                        std::function<void()> clearBusy) {
    try {
        auto switching = widgets::bound(screen, switchBusiness(container, std::move(id)));
        const utils::Result<> switched = co_await switching;
        // The busy state ends before the snack bar appears.
        clearBusy();
        if (!switched) signin::showSnack(screen, switched.message());
        co_return switched;
    } catch (const widgets::WidgetGone &) {
        // The screen is gone, so clearBusy, which may reach into it, is not called.
        throw;
    } catch (...) {
        clearBusy();
        throw;
    }
}

}  // namespace features::businesses
