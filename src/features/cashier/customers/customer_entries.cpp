/*
 * Links the customer dialogs to the cart and to the saved customers. Both ask functions share one
 * path: read the current details from the cart, show the dialog, then store what was confirmed and
 * return it as well. Saving a customer is a separate step which the dialogs do not trigger.
 */
#include "features/cashier/customers/customer_entries.h"

#include "core/state/provider_container.h"
#include "core/utils/async.h"
#include "features/cashier/customers/credit_customer_dialog.h"
#include "features/cashier/customers/delivery_details_dialog.h"
#include "features/cashier/order/address_book_provider.h"

#include <QPointer>
#include <QWidget>

namespace features::cashier {

namespace {

// Opens a customer dialog with the cart's current `piece`; a confirmed answer becomes the cart's.
template <typename Info, typename Show>
QCoro::Task<std::optional<Info>> askFor(QWidget *from, state::ProviderContainer &container,
                                        std::optional<Info> OrderSide::*piece, Show show) {
    const std::optional<Info> current = container.read(orderSideProvider).*piece;
    auto asking = show(from, container, current);
    const std::optional<Info> answer = co_await std::move(asking);
    // A cancelled dialog leaves the cart's earlier details as they were. The container is used
    // again after the wait, so it must outlive the dialog.
    if (answer) setOrderSide(container.notifier(orderSideProvider), piece, answer);
    co_return answer;
}

}  // namespace

QCoro::Task<std::optional<DeliveryInfo>> askDeliveryDetails(QWidget *from, state::ProviderContainer &container) {
    // The member pointer settles the type of the details and also which part of the cart is read
    // and written.
    return askFor(from, container, &OrderSide::deliveryInfo, &showDeliveryDetailsDialog);
}

QCoro::Task<std::optional<CreditInfo>> askCreditCustomer(QWidget *from, state::ProviderContainer &container) {
    return askFor(from, container, &OrderSide::creditInfo, &showCreditCustomerDialog);
}

void upsertSavedCustomer(state::ProviderContainer &container, QString name, QString phone,
                         std::optional<QString> address) {
    const CustomerRepository customers = container.read(customerRepositoryProvider);
    // Returns without waiting for the write, so the caller learns neither when it is done nor how
    // it went.
    async::fireAndForget(customers.upsert(std::move(name), std::move(phone), std::move(address)),
                         QStringLiteral("cashier"));
}

}  // namespace features::cashier
