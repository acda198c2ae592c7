// The kitchen display: the kitchen member signs in by mobile and PIN (a wrong PIN first).
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"

#include "features/kitchen/object_names.h"
#include "features/signin/object_names.h"

namespace e2e {

namespace signin = features::signin::names;
namespace kitchen = features::kitchen::names;

void kitchenSignsIn(DayRun &run) {
    Device &display = run.kitchen();
    run.step(QStringLiteral("kitchen: a wrong PIN is refused"), [&] {
        display.click(QStringLiteral("login.tab.kitchen"));
        display.type(signin::kLoginMobile, kKitchen.mobile);
        display.type(signin::kLoginPins, QStringLiteral("9999"));
        display.waitForText(signin::kLoginMessage, QStringLiteral("Wrong PIN for this mobile."));
        if (display.isShown(kitchen::screen))
            throw DriverError(QStringLiteral("a wrong PIN opened the kitchen display"));
    });
    run.step(QStringLiteral("kitchen member signs in on the kitchen display"), [&] {
        // The refused PIN is cleared from the boxes.
        display.waitFor(QStringLiteral("login.pin.0"), [](const Control &c) { return c.text.isEmpty(); });
        display.type(signin::kLoginPins, kKitchen.pin);
        display.waitFor(kitchen::screen);
        display.waitFor(kitchen::columnNew);
    });
}

}  // namespace e2e
