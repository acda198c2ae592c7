#pragma once

// The seats of one table on a ring around it. A tap answers {"seat": i} (the centre is seat 0,
// the whole table); a long press on an occupied seat answers {"seat": i, "manage": true}. The
// occupied seats are the ones given at opening.

#include "core/widgets/dialogs.h"
#include "models/staff.h"

#include <set>

namespace features::cashier {

class SeatSelectorDialog : public DialogRoute {
    Q_OBJECT
public:
    // `shorterScreenSide`: the window's shorter side; the ring fits it and the dialog.
    SeatSelectorDialog(const RestaurantTable &table, std::set<int64_t> occupiedSeats, int shorterScreenSide);
};

}  // namespace features::cashier
