#pragma once

namespace e2e {

class DayRun;

// The restaurant the waiter works in: the owner's setup, the paired till with its printer and
// open shift, the kitchen display signed in.
void restaurantOpensForTheWaiter(DayRun &run);

// The waiter's tablet through a table: sign-in, two rounds and a parcel, the kitchen's stages
// followed on the tablet, a seat moved, the pre-bill printed, PAY AT COUNTER billed by the till,
// the logout.
void waiterServesATable(DayRun &run);

}  // namespace e2e
