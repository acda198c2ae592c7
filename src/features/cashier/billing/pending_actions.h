#pragma once

// What the pending bills sheet does with a row, apart from the screen: the loads into the cart
// and the void, each with the message the sheet shows.

#include "features/cashier/order/cashier_providers.h"
#include "models/bill.h"

#include <QCoroTask>
#include <QString>

namespace features::cashier {

struct RowAnswer {
    bool closeSheet = false;
    QString message;
};

// A fired parcel: refused (with the list refreshed) when a stored bill already names it, else
// loaded into the cart for billing.
RowAnswer billFiredParcel(state::ProviderContainer &container, const FiredParcel &parcel);
// A pay-later bill loaded into the cart for settling; refused while the cart holds a line.
RowAnswer loadPendingBill(state::ProviderContainer &container, const Bill &bill);
// Voids the bill (its kitchen order with it) and refreshes the lists and figures.
QCoro::Task<> voidPendingBill(state::ProviderContainer *container, QString billId, QString by, QString reason);

}  // namespace features::cashier
