#include "features/bank/bank_routes.h"

#include "core/router/screen_builders.h"
#include "core/state/provider_container.h"
#include "features/bank/fund_transfer_screen.h"
#include "features/bank/payments_bank_screen.h"

namespace features::bank {

void registerBankRoutes() {
    registerScreen(QStringLiteral("/fund-transfer"),
                   [](const Location &) { return new FundTransferScreen(state::ProviderContainer::instance()); });
    registerScreen(QStringLiteral("/settings/payments-bank"),
                   [](const Location &) { return new PaymentsBankScreen(state::ProviderContainer::instance()); });
}

}  // namespace features::bank
