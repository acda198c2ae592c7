#include "features/cashier/customers/customer_providers.h"

#include "core/database/repositories/parties_repository.h"
#include "features/cashier/customers/customer_dialog_model.h"
#include "models/party.h"

namespace features::cashier {

const state::Provider<CustomerLookups> customerLookupsProvider("customerLookups", [](state::Ref &) {
    CustomerLookups lookups;
    lookups.getByPhone = [](QString phone) { return CustomerRepository().getByPhone(std::move(phone)); };
    lookups.getAll = [] { return CustomerRepository().getAll(); };
    lookups.balanceFor = [](QString key) {
        std::vector<PartyPhoneBalance> parties;
        for (const auto &party : PartiesRepository().getAll()) {
            if (party) parties.push_back({party->phone, party->balance()});
        }
        return balanceForKey(parties, key);
    };
    return lookups;
});

}  // namespace features::cashier
