// Mid-day the owner tightens the discounts from the phone: a lower limit and a new void PIN. Till
// 2's next discount above the new limit asks for the PIN, refuses the old one and takes the new;
// its bill is cleared again for the sales that follow.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/discount_pin.h"
#include "steps/navigation.h"
#include "steps/parcel_sale.h"
#include "steps/second_day_steps.h"

#include "features/cashier/panel/object_names.h"

namespace e2e {

namespace panel = features::cashier::names;

void ownerChangesPinMidday(DayRun &run) {
    Device &second = run.device(QStringLiteral("till2"));
    run.step(QStringLiteral("mid-day the owner's phone lowers the discount limit to 5 % and changes the void PIN; "
                            "till 2's next 8 % discount asks for the new PIN"),
             [&] {
                 ownerSetsLimitAndPin(run.owner(), QStringLiteral("5"), kMiddayVoidPin);
                 openTab(second, QStringLiteral("cashier"));
                 second.type(QStringLiteral("cashier.search"), QStringLiteral("Veg Biryani"));
                 second.key(QStringLiteral("Return"), QStringLiteral("cashier.search"));
                 answerOne(second, QStringLiteral("cashier.line.0"));
                 const qint64 ms = discountAsksForPin(second, QStringLiteral("8"), kVoidPin, kMiddayVoidPin, 2'000);
                 run.figure(QStringLiteral("the phone's new PIN to till 2's PIN prompt: %1 ms").arg(ms));
                 second.click(panel::kClear);
                 second.click(QStringLiteral("confirmDialog.confirm"));
                 second.waitGone(QStringLiteral("cashier.line.0"));
             });
}

}  // namespace e2e
