#include "features/cashier/customers/customer_entries.h"

#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "features/cashier/customers/credit_customer_dialog.h"
#include "features/cashier/customers/delivery_details_dialog.h"
#include "features/cashier/order/address_book_provider.h"

#include <QPointer>
#include <QWidget>

namespace features::cashier {

QCoro::Task<std::optional<DeliveryInfo>> askDeliveryDetails(QWidget *from, state::ProviderContainer &container) {
    const std::optional<DeliveryInfo> current = container.read(orderSideProvider).deliveryInfo;
    auto asking = showDeliveryDetailsDialog(from, container, current);
    const std::optional<DeliveryInfo> answer = co_await std::move(asking);
    if (answer) setOrderSide(container.notifier(orderSideProvider), &OrderSide::deliveryInfo, answer);
    co_return answer;
}

QCoro::Task<std::optional<CreditInfo>> askCreditCustomer(QWidget *from, state::ProviderContainer &container) {
    const std::optional<CreditInfo> current = container.read(orderSideProvider).creditInfo;
    auto asking = showCreditCustomerDialog(from, container, current);
    const std::optional<CreditInfo> answer = co_await std::move(asking);
    if (answer) setOrderSide(container.notifier(orderSideProvider), &OrderSide::creditInfo, answer);
    co_return answer;
}

void upsertSavedCustomer(state::ProviderContainer &container, QString name, QString phone,
                         std::optional<QString> address) {
    const CustomerRepository customers = container.read(customerRepositoryProvider);
    async::fireAndForget(customers.upsert(std::move(name), std::move(phone), std::move(address)),
                         QStringLiteral("cashier"));
}

}  // namespace features::cashier
