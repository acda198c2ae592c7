// A waiter's tablet beside the till and the kitchen display: each a process of its own on the
// cloud server, driven by the controls' object names.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/waiter_steps.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

TEST(WaiterTablet, ServesATableFromOrderToBill) {
    try {
        DayRun run(QStringLiteral("waiter-sqlite"), QString());
        restaurantOpensForTheWaiter(run);
        waiterServesATable(run);
        run.finish();
    } catch (const DriverError &e) {
        FAIL() << e.what();
    }
}

}  // namespace
}  // namespace e2e
