/*
 * Stacks the screen in one column without margins: the gates widget is given the order entry and
 * is all the column holds, while a member keeps the menu listeners for the screen's life.
 */
#include "features/cashier/screen/cashier_screen.h"

#include "features/cashier/screen/object_names.h"
#include "features/cashier/screen/order_entry.h"
#include "features/dayclose/cashier_gates.h"

#include <QVBoxLayout>

namespace features::cashier {

CashierScreen::CashierScreen(state::ProviderContainer &container, QWidget *parent) : QWidget(parent) {
    setObjectName(names::kCashierScreen);
    menuSync_ = menu::listenMenuLiveSync(container);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    entry_ = new OrderEntry(container);
    column->addWidget(new dayclose::CashierGates(entry_, container, this));
}

}  // namespace features::cashier
