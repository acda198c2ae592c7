/*
 * Gives providers their identity and forwards the public handles to the shared Core, which holds
 * the entries. A container owns its Core strongly, while subscriptions hold it weakly, so they can
 * outlive the container. A Ref reaches the Core through its build, and that path closes once the
 * build's element is null.
 */
#include "core/state/provider_container.h"

#include "core/state/container_core.h"

#include <stdexcept>

namespace state {

ProviderBase::ProviderBase(QString name, Lifetime lifetime, std::shared_ptr<const detail::Recipe> recipe)
    : description_(std::make_shared<const detail::Description>(
          detail::Description{std::move(name), lifetime, std::move(recipe)})) {
    // The description's own address is the identity, so copies share one entry while two providers
    // declared with the same name stay distinct.
    key_.origin = description_;
    detail::rememberProvider(description_);
}

ProviderBase::ProviderBase(detail::Member member)
    : key_(std::move(member.key)), description_(std::move(member.description)) {}

ProviderSubscription &ProviderSubscription::operator=(ProviderSubscription &&other) noexcept {
    if (this != &other) {
        // Ends the listener held so far; overwriting the weak pointers alone would leave it
        // registered in its Core.
        close();
        core_ = std::move(other.core_);
        entry_ = std::move(other.entry_);
    }
    return *this;
}

void ProviderSubscription::close() {
    auto core = core_.lock();
    auto entry = entry_.lock();
    // Cleared before the Core is called, so a repeated or nested close finds nothing to remove.
    core_.reset();
    entry_.reset();
    if (core && entry) core->removeListener(entry);
}

bool ProviderSubscription::active() const {
    auto entry = entry_.lock();
    return entry && entry->element && !core_.expired();
}

detail::Core &Ref::core() const {
    if (!mounted()) throw std::logic_error("a provider's Ref was used after its build ended");
    return *build_->core;
}

std::shared_ptr<detail::Core> Ref::sharedCore() const {
    return core().shared_from_this();
}

bool Ref::mounted() const {
    return build_ && build_->element != nullptr;
}

void Ref::invalidate(const ProviderBase &provider) {
    detail::Core &c = core();
    // Uses find, not obtain: invalidating a provider that has no entry does not create one.
    if (detail::Element *e = c.find(provider.key())) c.invalidate(*e);
}

void Ref::invalidateFamily(const FamilyBase &family) {
    core().invalidateFamily(family.origin());
}

void Ref::invalidateSelf() {
    core().invalidate(*build_->element);
}

void Ref::onDispose(std::function<void()> fn) {
    // Called only for its check: it throws before a disposer is added to an ended build.
    core();
    build_->disposers.push_back(std::move(fn));
}

ProviderContainer &Ref::container() const {
    return *core().owner;
}

void Ref::keepSubscription(ProviderSubscription subscription) {
    core();
    build_->subscriptions.push_back(std::move(subscription));
}

namespace {
ProviderContainer *installedInstance = nullptr;
}

ProviderContainer::ProviderContainer(std::vector<Override> overrides)
    : core_(std::make_shared<detail::Core>(this, std::move(overrides))) {}

ProviderContainer::~ProviderContainer() {
    // Cleared before shutdown, so code that calls instance() from then on gets the process-wide
    // container, not this one.
    if (installedInstance == this) installedInstance = nullptr;
    core_->shutdown();
}

ProviderContainer &ProviderContainer::instance() {
    if (installedInstance) return *installedInstance;
    // Made once and never destroyed: providers may hold services that outlive static destruction.
    static ProviderContainer *const processWide = new ProviderContainer();
    return *processWide;
}

// Takes no ownership; null brings back the process-wide container.
void ProviderContainer::setInstance(ProviderContainer *container) {
    installedInstance = container;
}

void ProviderContainer::invalidate(const ProviderBase &provider) {
    if (detail::Element *e = core_->find(provider.key())) core_->invalidate(*e);
}

void ProviderContainer::invalidateFamily(const FamilyBase &family) {
    core_->invalidateFamily(family.origin());
}

bool ProviderContainer::exists(const ProviderBase &provider) const {
    return core_->find(provider.key()) != nullptr;
}

void ProviderContainer::flush() {
    core_->flush();
}

}  // namespace state
