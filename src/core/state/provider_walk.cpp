#include "core/state/provider_walk.h"

#include "core/state/container_core.h"

#include <algorithm>

namespace state {

namespace detail {

namespace {
std::vector<std::weak_ptr<const Description>> &madeProviders() {
    static std::vector<std::weak_ptr<const Description>> made;
    return made;
}
}  // namespace

void rememberProvider(const std::shared_ptr<const Description> &description) {
    auto &made = madeProviders();
    // Providers made inside tests come and go: drop the gone ones now and then.
    if (made.size() >= 4096 && made.size() % 4096 == 0)
        std::erase_if(made, [](const std::weak_ptr<const Description> &d) { return d.expired(); });
    made.push_back(description);
}

std::vector<const Element *> &buildsRunning() {
    thread_local std::vector<const Element *> running;
    return running;
}

}  // namespace detail

std::vector<AnyProvider> everyProvider() {
    std::vector<AnyProvider> alive;
    for (const auto &weak : detail::madeProviders()) {
        std::shared_ptr<const detail::Description> description = weak.lock();
        if (!description) continue;
        detail::Key key;
        key.origin = description;
        alive.emplace_back(detail::Member{std::move(key), std::move(description)});
    }
    return alive;
}

void buildOnce(ProviderContainer &container, const ProviderBase &provider) {
    try {
        detail::readValue(*container.core_, provider, nullptr);
    } catch (...) {
        // Kept in the container as the provider's error; the walk only looks at what it read.
        return;
    }
}

std::optional<BuildingProvider> providerBuildingNow() {
    const auto &running = detail::buildsRunning();
    if (running.empty()) return std::nullopt;
    const detail::Element *e = running.back();
    return BuildingProvider{e->key.origin.get(), e->name};
}

}  // namespace state
