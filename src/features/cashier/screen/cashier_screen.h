#pragma once

#include "core/state/state_fwd.h"
#include "features/menu/menu_live_sync.h"

#include <QWidget>

namespace features::cashier {

class OrderEntry;

// "/cashier": the counter pick and the shift gates in front of order entry. While it is shown
// the local menu follows the cloud's (one subscription for the screen's life).
class CashierScreen : public QWidget {
    Q_OBJECT
public:
    explicit CashierScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    OrderEntry *orderEntry() const { return entry_; }

private:
    OrderEntry *entry_;
    menu::MenuLiveSyncListeners menuSync_;
};

}  // namespace features::cashier
