/*
 * Keeps one process-wide count, starting at 0, that callers read and change through the returned
 * reference.
 */
#include "features/cashier/send_in_flight.h"

namespace features::cashier {

int &cashierSendsInFlight() {
    static int count = 0;
    return count;
}

}  // namespace features::cashier
