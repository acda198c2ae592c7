#pragma once

// The customer dialogs as the counter screen's pieces use them: opened with the cart's current
// customer, a confirmed answer stored in the side state.

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;
namespace state {
class ProviderContainer;
}

namespace features::cashier {

QCoro::Task<bool> askDeliveryDetails(QWidget *from, state::ProviderContainer &container);
QCoro::Task<bool> askCreditCustomer(QWidget *from, state::ProviderContainer &container);
// Saves the customer in the address book without waiting; failures stay quiet.
void upsertSavedCustomer(QString name, QString phone, std::optional<QString> address);

}  // namespace features::cashier
