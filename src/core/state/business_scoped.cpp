/*
 * Collects, in one process-wide registry, which providers are reset, reloaded or left alone when
 * the business changes. Declarations arrive from static initialisers in many files; the getters
 * hand out sorted copies whose reset functions the caller runs against a container.
 */
#include "core/state/business_scoped.h"

#include <algorithm>

namespace state {

namespace {

struct Registry {
    std::vector<ScopedDeclaration> scoped;
    std::vector<ScopedDeclaration> reloads;
    std::vector<ScopedDeclaration> kept;
};

Registry &registry() {
    // Built on first use, so a declaration made during another file's static initialisation finds
    // it ready.
    static Registry r;
    return r;
}

// A header declares once per file that includes it: the first declaration counts.
bool add(std::vector<ScopedDeclaration> &list, ScopedDeclaration declaration) {
    const bool known = std::any_of(list.begin(), list.end(),
                                   [&](const ScopedDeclaration &d) { return d.origin == declaration.origin; });
    if (!known) list.push_back(std::move(declaration));
    // True for a repeat as well: the result only gives the declaring macros a value to initialise
    // their static with.
    return true;
}

// Sorts its own copy. Within a named slot the stable sort keeps the order declared; within the
// unnamed slot names decide, so "b" declared before "a" still runs after it.
std::vector<ScopedDeclaration> ordered(std::vector<ScopedDeclaration> list, int unnamedSlot) {
    std::stable_sort(list.begin(), list.end(), [unnamedSlot](const ScopedDeclaration &a, const ScopedDeclaration &b) {
        if (a.slot != b.slot) return a.slot < b.slot;
        return a.slot == unnamedSlot && a.name < b.name;
    });
    return list;
}

}  // namespace

bool declareBusinessScoped(const ProviderBase &provider, ScopedSlot slot) {
    // The lambda holds its own copy of the provider, as it runs long after this call.
    return add(registry().scoped, {int(slot), provider.name(), provider.key().origin.get(),
                                   [provider](ProviderContainer &c) { c.invalidate(provider); }});
}

bool declareBusinessScoped(const FamilyBase &family, QString name, ScopedSlot slot) {
    return add(registry().scoped, {int(slot), std::move(name), family.origin(),
                                   [family = FamilyBase(family)](ProviderContainer &c) { c.invalidateFamily(family); }});
}

bool declareReloadedFromBox(const void *origin, QString name, ReloadSlot slot,
                            std::function<void(ProviderContainer &)> reload) {
    return add(registry().reloads, {int(slot), std::move(name), origin, std::move(reload)});
}

bool declareKeptAcrossBusinesses(const ProviderBase &provider) {
    // Slot 0 and the empty reset are placeholders: this list is only searched by origin, not
    // sorted or run.
    return add(registry().kept, {0, provider.name(), provider.key().origin.get(), {}});
}

std::vector<ScopedDeclaration> businessScopedDeclarations() {
    return ordered(registry().scoped, int(ScopedSlot::otherProviders));
}

std::vector<ScopedDeclaration> boxReloadDeclarations() {
    return ordered(registry().reloads, int(ReloadSlot::other));
}

bool isDeclaredBusinessScoped(const void *origin) {
    const auto has = [origin](const std::vector<ScopedDeclaration> &list) {
        return std::any_of(list.begin(), list.end(), [origin](const ScopedDeclaration &d) { return d.origin == origin; });
    };
    return has(registry().scoped) || has(registry().reloads) || has(registry().kept);
}

}  // namespace state
