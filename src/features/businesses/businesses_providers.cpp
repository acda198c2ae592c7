#include "features/businesses/businesses_providers.h"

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

}  // namespace features::businesses
