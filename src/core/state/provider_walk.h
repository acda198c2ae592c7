#pragma once

// For tests that look at every provider of the program: the providers made so far, a way to
// build one whatever its type, and which build is running right now.

#include "core/state/provider_container.h"

#include <QString>

#include <optional>
#include <vector>

namespace state {

// A provider of any type, as the walk hands it out.
class AnyProvider : public ProviderBase {
public:
    explicit AnyProvider(detail::Member member) : ProviderBase(std::move(member)) {}
};

// Every provider (not family members) made in this process and still alive, in the order made.
std::vector<AnyProvider> everyProvider();

// Builds the provider in the container as a read would; a build error stays in the container.
void buildOnce(ProviderContainer &container, const ProviderBase &provider);

// The provider (or family member) whose build runs on this thread, the innermost one; none
// outside a build.
struct BuildingProvider {
    const void *origin = nullptr;  // the provider's or family's identity
    QString name;
};
std::optional<BuildingProvider> providerBuildingNow();

}  // namespace state
