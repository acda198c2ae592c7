/*
 * Plugs the loyalty join link into the printer's provider, so the printing code gets the link
 * through a function and needs no loyalty code.
 */
#include "features/loyalty/loyalty_overrides.h"

#include "core/printer/printer_providers.h"
#include "features/loyalty/loyalty_receipt.h"

namespace features::loyalty {

std::vector<state::Override> loyaltyOverrides() {
    return {
        billJoinLinkProvider.overrideWithValue(PrinterServiceNotifier::JoinLinkFor(
            [](const Bill &bill, const RestaurantSettings &settings) { return loyaltyJoinUrlFor(bill, settings); })),
    };
}

}  // namespace features::loyalty
