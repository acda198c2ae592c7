/*
 * Maps two paths to factories that build a new screen from the provider container on each call.
 * The location is ignored, so neither screen takes parameters from its route.
 */
#include "features/bank/bank_routes.h"

#include "core/router/screen_builders.h"
#include "core/state/provider_container.h"
#include "features/bank/fund_transfer_screen.h"
#include "features/bank/payments_bank_screen.h"

namespace features::bank {

void registerBankRoutes() {
    registerScreen(QStringLiteral("/fund-transfer"),
                   [](const Location &, state::ProviderContainer &container) { return new FundTransferScreen(container); });
    registerScreen(QStringLiteral("/settings/payments-bank"),
                   [](const Location &, state::ProviderContainer &container) { return new PaymentsBankScreen(container); });
}

}  // namespace features::bank
