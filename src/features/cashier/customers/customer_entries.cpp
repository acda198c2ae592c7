#include "features/cashier/customers/customer_entries.h"

#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "features/cashier/customers/credit_customer_dialog.h"
#include "features/cashier/customers/customer_repository.h"
#include "features/cashier/customers/delivery_details_dialog.h"

#include <QPointer>
#include <QWidget>

namespace features::cashier {

QCoro::Task<bool> askDeliveryDetails(QWidget *from, state::ProviderContainer &container) {
    const std::optional<DeliveryInfo> current = container.read(cashierDeliveryInfoProvider);
    auto asking = showDeliveryDetailsDialog(from, current);
    const std::optional<DeliveryInfo> answer = co_await std::move(asking);
    if (!answer) co_return false;
    container.notifier(cashierDeliveryInfoProvider).setState(answer);
    co_return true;
}

QCoro::Task<bool> askCreditCustomer(QWidget *from, state::ProviderContainer &container) {
    const std::optional<CreditInfo> current = container.read(cashierCreditInfoProvider);
    auto asking = showCreditCustomerDialog(from, current);
    const std::optional<CreditInfo> answer = co_await std::move(asking);
    if (!answer) co_return false;
    container.notifier(cashierCreditInfoProvider).setState(answer);
    co_return true;
}

void upsertSavedCustomer(QString name, QString phone, std::optional<QString> address) {
    async::fireAndForget(CustomerRepository().upsert(std::move(name), std::move(phone), std::move(address)),
                         QStringLiteral("cashier"));
}

}  // namespace features::cashier
