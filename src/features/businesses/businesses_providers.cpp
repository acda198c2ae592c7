/*
 * Defines the provider of the account's businesses and the one that tells whether local bills
 * exist. The list is fetched through the gateway in the container and converted to BusinessInfo,
 * so replacing the gateway value changes where it comes from.
 */
#include "features/businesses/businesses_providers.h"
#include "core/state/business_scoped.h"

#include "core/database/database_service.h"

namespace features::businesses {

namespace {

QCoro::Task<std::vector<BusinessInfo>> readBusinesses(state::Ref &ref) {
    const BusinessGateway gateway = ref.read(businessGatewayProvider);
    auto reading = gateway.getBusinesses();
    const std::vector<BusinessEntry> entries = co_await reading;
    co_return businessInfosOf(entries);
}

}  // namespace

const state::FutureProvider<std::vector<BusinessInfo>> businessesProvider(QStringLiteral("businesses"), readBusinesses,
                                                                          state::Lifetime::autoDispose);
ZERBANO_BUSINESS_SCOPED(businessesProvider, state::ScopedSlot::businesses);

const state::StateProvider<std::function<bool()>> checklistBillsProvider(
    QStringLiteral("checklistBills"), [](state::Ref &) -> std::function<bool()> {
        // The provider's value is a function, so the box is looked at on each call and not once
        // when the provider is made.
        return [] {
            try {
                return DatabaseService::billsBox().isNotEmpty();
            } catch (...) {
                return false;  // boxes not open
            }
        };
    });

}  // namespace features::businesses
