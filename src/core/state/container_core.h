#pragma once

// The engine behind ProviderContainer: one entry per provider, its dependencies and dependents,
// listeners, rebuilds and disposals. Used only by the state area's own .cpp files.

#include "core/state/provider_container.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace state::detail {

struct Element;

// The walk's list of every provider made (provider_walk.cpp).
void rememberProvider(const std::shared_ptr<const Description> &description);
// The builds running on this thread, innermost last.
std::vector<const Element *> &buildsRunning();

struct ListenerEntry {
    std::function<void(const void *, const void *)> fn;
    Element *element = nullptr;  // null once closed
};

struct BuildState {
    Core *core = nullptr;
    Element *element = nullptr;  // null once the build has ended
    std::vector<std::function<void()>> disposers;
    std::vector<ProviderSubscription> subscriptions;
    std::shared_ptr<void> held;
};

// One provider's entry in a container.
struct Element : std::enable_shared_from_this<Element> {
    Key key;
    QString name;
    Lifetime lifetime = Lifetime::keepAlive;
    std::shared_ptr<const Recipe> recipe;
    uint64_t order = 0;  // creation order, for a stable rebuild order

    std::shared_ptr<const void> value;  // kept after the build ends, as `previous` for the next one
    std::exception_ptr error;           // the last build threw
    uint64_t version = 0;               // moves on every change that dependents must see
    std::shared_ptr<BuildState> build;
    int depth = 0;  // 1 + the deepest dependency

    bool needsBuild = true;  // never built, or invalidated
    bool dirty = false;      // a dependency may have changed
    bool building = false;
    bool invalidatedWhileBuilding = false;
    bool disposed = false;
    // Changes published during the build are told to listeners once it ends (they may read it).
    bool changedWhileBuilding = false;
    std::shared_ptr<const void> valueBeforeBuild;

    std::vector<std::pair<Element *, uint64_t>> dependencies;  // with the version seen
    std::vector<Element *> dependents;
    std::vector<std::shared_ptr<ListenerEntry>> listeners;

    ~Element() {
        if (build) build->element = nullptr;
    }
    bool unused() const { return listeners.empty() && dependents.empty(); }
    bool autoDispose() const { return lifetime == Lifetime::autoDispose; }
};

class Core : public std::enable_shared_from_this<Core> {
public:
    Core(ProviderContainer *owner, std::vector<Override> overrides) : owner(owner), overrides_(std::move(overrides)) {}

    ProviderContainer *const owner;

    Element &obtain(const ProviderBase &provider);
    // The entry, built and up to date; the shared_ptr keeps it while the caller uses it.
    std::shared_ptr<Element> obtainFresh(const ProviderBase &provider);
    Element *find(const Key &key) const {
        auto it = elements_.find(key);
        return it == elements_.end() ? nullptr : it->second.get();
    }
    void ensureFresh(Element &e);
    void link(Element &dependent, Element &dependency);
    void publish(BuildState &build, std::shared_ptr<const void> value, Notify notify);
    void invalidate(Element &e);
    void invalidateFamily(const void *origin);
    ProviderSubscription addListener(const ProviderBase &provider, std::function<void(const void *, const void *)> fn,
                                     bool fireImmediately);
    void removeListener(const std::shared_ptr<ListenerEntry> &entry);
    void flush();
    void shutdown();

private:
    std::shared_ptr<const Recipe> recipeFor(const ProviderBase &provider) const;
    void rebuild(Element &e);
    void teardown(Element &e);
    void unlinkDependencies(Element &e);
    void markDependentsDirty(Element &e);
    void notifyListeners(Element &e, const void *previous, const void *next);
    void queue(Element &e);
    void considerDisposal(Element &e);
    void remove(Element &e);
    void sweep();
    void scheduleFlush();

    std::vector<Override> overrides_;
    std::unordered_map<Key, std::shared_ptr<Element>, KeyHash> elements_;
    uint64_t nextOrder_ = 1;
    std::vector<std::shared_ptr<Element>> pending_;     // listened entries to bring up to date
    std::vector<std::shared_ptr<Element>> candidates_;  // auto-dispose entries that may be unused
    bool flushQueued_ = false;
    bool flushing_ = false;
    bool shuttingDown_ = false;
    QObject context_;  // queued flushes die with the container
};

}  // namespace state::detail
