// The cloud is up (DayRun starts it); the three devices start on their sign-in screens.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"

#include "features/signin/object_names.h"

namespace e2e {

namespace signin = features::signin::names;

void startDevices(DayRun &run) {
    run.step(QStringLiteral("the owner's phone, the till and the kitchen display start"), [&] {
        // All three are started before the first wait, so no device's start is held back by
        // another's sign-in screen.
        for (Device *d : {&run.owner(), &run.till(), &run.kitchen()}) d->start();
        run.owner().waitFor(signin::kLoginSubmit);
        run.kitchen().waitFor(signin::kLoginSubmit);
        // Being shown is not enough here: the next step taps this button, so the wait lasts until
        // it is enabled.
        run.till().waitFor(signin::kWindowsSubmit, [](const Control &c) { return c.enabled; });
        // Read after all three waits, so the figure also covers time spent waiting for the phone
        // and the kitchen display.
        run.figure(QStringLiteral("till start to its sign-in screen, empty data folder: %1 ms")
                       .arg(run.till().msSinceStart()));
    });
}

// Needs the till on its sign-in screen, as startDevices leaves it. The refused code is not cleared
// here, which is why tillPairs selects the field's text before typing.
void tillRefusesUnknownCode(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("till: an unknown pairing code is refused"), [&] {
        till.type(signin::kWindowsCode, QStringLiteral("WIN-ABCD-EFGH"));
        till.click(signin::kWindowsSubmit);
        till.waitForText(signin::kWindowsMessage,
                         QStringLiteral("This code is not valid. Generate a new one on your phone."));
        // The message alone does not prove the refusal, so the sign-in screen must still be there
        // too.
        till.waitFor(signin::kWindowsLogin);
    });
}

}  // namespace e2e
