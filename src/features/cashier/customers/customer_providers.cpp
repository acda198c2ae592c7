/*
 * Wires the customer dialogs' lookups to their sources: saved customers from the watched
 * repository, balances from the stored parties.
 */
#include "features/cashier/customers/customer_providers.h"

#include "core/database/repositories/parties_repository.h"
#include "features/cashier/customers/customer_dialog_model.h"
#include "features/cashier/order/address_book_provider.h"
#include "models/party.h"

namespace features::cashier {

const state::Provider<CustomerLookups> customerLookupsProvider("customerLookups", [](state::Ref &ref) {
    const CustomerRepository customers = ref.watch(customerRepositoryProvider);
    CustomerLookups lookups;
    // Captures the repository by value, as the local ends with this function.
    lookups.getByPhone = [customers](QString phone) { return customers.getByPhone(std::move(phone)); };
    lookups.getAll = [customers] { return customers.getAll(); };
    lookups.balanceFor = [](QString key) {
        std::vector<PartyPhoneBalance> parties;
        // Read afresh on each call, so a balance reflects the parties stored at that moment; null
        // entries are skipped.
        for (const auto &party : PartiesRepository().getAll()) {
            if (party) parties.push_back({party->phone, party->balance()});
        }
        return balanceForKey(parties, key);
    };
    return lookups;
});

}  // namespace features::cashier
