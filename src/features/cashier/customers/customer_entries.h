#pragma once

// The customer dialogs as the counter screen's pieces use them: opened with the cart's current
// customer, a confirmed answer stored in the side state.

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/cashier/order/cashier_side_state.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace features::cashier {

// The confirmed answer (now the cart's), or none when dismissed.
QCoro::Task<std::optional<DeliveryInfo>> askDeliveryDetails(QWidget *from, state::ProviderContainer &container);
QCoro::Task<std::optional<CreditInfo>> askCreditCustomer(QWidget *from, state::ProviderContainer &container);
// Saves the customer in the address book of `container` without waiting; failures stay quiet.
void upsertSavedCustomer(state::ProviderContainer &container, QString name, QString phone,
                         std::optional<QString> address);

}  // namespace features::cashier
