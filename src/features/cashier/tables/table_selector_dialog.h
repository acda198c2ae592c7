#pragma once

// The counter's table selector: every table grouped by floor zone with its live occupancy.
// A tap answers {"table": n}; a long press on an occupied table answers {"table": n,
// "manage": true}. The list of tables is the one it was opened with; the occupancy follows the
// parked carts and the kitchen orders while it is open.

#include "core/state/state_fwd.h"
#include "core/widgets/dialogs.h"
#include "models/staff.h"

#include <QHash>

#include <vector>

namespace features::waiter {
class FloorTile;
}

namespace features::cashier {

class TableSelectorDialog : public DialogRoute {
    Q_OBJECT
public:
    TableSelectorDialog(std::vector<RestaurantTable> tables, const std::vector<Zone> &zones,
                        state::ProviderContainer &container, int screenHeight);

private:
    void refresh();

    std::vector<RestaurantTable> tables_;
    QHash<int64_t, features::waiter::FloorTile *> tiles_;
    state::ProviderWatcher *watcher_;
};

}  // namespace features::cashier
