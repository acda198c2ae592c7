#include "features/cashier/screen/cashier_screen.h"

#include "core/state/provider_watcher.h"
#include "features/cashier/screen/object_names.h"
#include "features/cashier/screen/order_entry.h"
#include "features/dayclose/cashier_gates.h"

#include <QVBoxLayout>

namespace features::cashier {

CashierScreen::CashierScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(names::kCashierScreen);
    // Nothing to redraw: the watcher only names the container the screen was made for.
    auto *watcher = new state::ProviderWatcher(this, [] {});
    menuSync_ = menu::listenMenuLiveSync(watcher->container());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    entry_ = new OrderEntry;
    column->addWidget(new dayclose::CashierGates(entry_, watcher->container(), this));
}

}  // namespace features::cashier
