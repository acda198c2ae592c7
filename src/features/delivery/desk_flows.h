#pragma once

// The order rows' work that reaches the bills box, the printer and the cloud, as coroutines over
// the application's container: the rows call them and show their answers.

#include "core/state/provider_container.h"
#include "features/delivery/delivery_figures.h"
#include "features/delivery/pickup_settle.h"

#include <QCoroTask>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace features::delivery {

// The order has a live bill on this device.
bool hasLiveBill(const QString &orderId);
// Settles onto the order's live bill here, or bills it now.
QCoro::Task<> settleOrder(state::ProviderContainer &container, SettleUi ui, WaiterOrder order, double amount);

// Prints the order's bill (a reprint) or a receipt made from the order; the message to show.
QCoro::Task<QString> printDeliveryReceipt(state::ProviderContainer &container, WaiterOrder order);

// The customer edit after the dialog answered (address, name, phone): the message to show.
QCoro::Task<QString> saveDeliveryCustomer(state::ProviderContainer &container, WaiterOrder order,
                                          std::array<QString, 3> answer);

// Marks every non-card, unverified order of the handler verified, one after another: how many
// writes failed.
QCoro::Task<int> verifyHandlerCash(state::ProviderContainer &container, DeliveryBoyToday row);

}  // namespace features::delivery
