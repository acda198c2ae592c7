// After the end of day every device follows the new business day ("lastDayCloseAt" in the cloud).
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"

#include "features/dashboard/object_names.h"
#include "features/kitchen/object_names.h"

namespace e2e {

namespace dashboard = features::dashboard::names;
namespace kitchen = features::kitchen::names;

void devicesFollowTheNewDay(DayRun &run) {
    run.step(QStringLiteral("owner: after the end of day today's dashboard starts from nothing"), [&] {
        Device &owner = run.owner();
        const auto exactly = [](const QString &text) { return [text](const Control &c) { return c.text == text; }; };
        owner.waitFor(dashboard::salesTotal, exactly(QStringLiteral("₹0")));
        owner.waitFor(dashboard::orders, exactly(QStringLiteral("0 orders")));
    });
    run.step(QStringLiteral("kitchen: the day close takes no unfinished order off the board"), [&] {
        // The board follows the active orders with no day bound: what the kitchen has not made
        // yet stays there for it to finish, across the close.
        Device &display = run.kitchen();
        display.waitFor(kitchen::screen);
        display.waitFor(kitchen::ticket);
    });
}

}  // namespace e2e
