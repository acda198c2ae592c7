#pragma once

// The billing service and the two background listeners that mint and reconcile beside the cart.

#include "core/state/providers.h"
#include "features/cashier/billing/billing_service.h"
#include "features/credit/parties_providers.h"
#include "features/settings/region_provider.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace features::cashier {

// Lives for the whole run; the repositories it uses are stateless and made per call.
inline const auto billingServiceProvider = state::Provider<std::shared_ptr<BillingService>>(
    QStringLiteral("billingService"),
    [](state::Ref &ref) { return std::make_shared<BillingService>(ref.container()); });

// Records a credit entry in the credit book: name, phone, note, amount (tests replace it).
using AddCreditForCustomer = std::function<QCoro::Task<>(QString name, QString phone, QString note, double amount)>;
inline const auto addCreditForCustomerProvider = state::Provider<AddCreditForCustomer>(
    QStringLiteral("addCreditForCustomer"), [](state::Ref &ref) -> AddCreditForCustomer {
        state::ProviderContainer *container = &ref.container();
        return [container](QString name, QString phone, QString note, double amount) -> QCoro::Task<> {
            auto adding = container->notifier(features::credit::partiesProvider)
                              .addCreditForCustomer(std::move(name), std::move(note), std::move(phone), amount,
                                                    container->read(regionProvider));
            co_await std::move(adding);
        };
    });

}  // namespace features::cashier
