/*
 * Feeds the day close's bill provider from the purchases' live list, passing on its value, its
 * failure or its loading state as a stream of the same kind.
 */
#include "features/purchases/purchases_overrides.h"

#include "features/dayclose/purchase_bills_provider.h"
#include "features/purchases/purchases_providers.h"

namespace features::purchases {

std::vector<state::Override> purchasesOverrides() {
    return {
        features::dayclose::purchaseBillsProvider.overrideWith([](state::Ref &ref) {
            using Bills = state::Stream<std::vector<PurchaseBill>>;
            const auto &bills = ref.watch(features::purchases::purchaseBillsProvider);
            // A held list is looked for before an error.
            if (const auto *list = bills.valueOrNull()) return Bills::value(*list);
            if (bills.hasError()) return Bills::error(bills.error());
            return Bills([](Bills::OnData, Bills::OnError) { return state::Subscription(); });  // still loading
        }),
    };
}

}  // namespace features::purchases
