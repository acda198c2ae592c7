/*
 * Holds the elements behind a container's providers: built on first read, cached, and rebuilt when
 * something they depend on has changed. A change raises the element's version and marks everything
 * downstream dirty; a dirty element is rebuilt only if a dependency's version really moved.
 * Elements with listeners are queued and brought up to date by a flush on the event loop, while
 * others wait until they are read. Unused auto-dispose elements are swept at the end of a flush.
 * Provider code can call back in at many points, so elements are held by shared pointer and lists
 * are copied before they are walked.
 */
#include "core/state/container_core.h"

#include "core/utils/log.h"
#include "core/utils/result.h"

#include <QMetaObject>

#include <algorithm>
#include <stdexcept>

namespace state::detail {

namespace {
// A flush that keeps finding new work (a listener that invalidates what it listens to) yields to
// the event loop after this many rounds.
constexpr int kMaxFlushRounds = 100;

void logFailure(const QString &what, const std::exception_ptr &error) {
    logLine(QStringLiteral("[state] %1: %2").arg(what, utils::errorText(error)));
}
}  // namespace

bool Key::operator==(const Key &other) const {
    if (origin.get() != other.origin.get()) return false;
    // Keys without an argument match on origin alone; one with an argument does not equal one
    // without.
    if (!arg || !other.arg) return !arg && !other.arg;
    return arg->equals(*other.arg);
}

std::size_t KeyHash::operator()(const Key &key) const {
    const std::size_t h = std::hash<const void *>{}(key.origin.get());
    return key.arg ? h ^ (key.arg->hash() + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)) : h;
}

// An override of this exact key beats one for its whole family, which beats the provider's own
// recipe.
std::shared_ptr<const Recipe> Core::recipeFor(const ProviderBase &provider) const {
    const Key &key = provider.key();
    for (const Override &o : overrides_) {
        if (!o.wholeFamily && o.key == key) return o.recipe(key.arg);
    }
    if (key.arg) {
        for (const Override &o : overrides_) {
            if (o.wholeFamily && o.key.origin.get() == key.origin.get()) return o.recipe(key.arg);
        }
    }
    return provider.description().recipe;
}

Element &Core::obtain(const ProviderBase &provider) {
    if (Element *e = find(provider.key())) return *e;
    // Elements that already exist can still be read during shutdown; only making a new one is
    // refused.
    if (shuttingDown_) throw std::logic_error("provider read while its container is being destroyed");
    auto e = std::make_shared<Element>();
    e->key = provider.key();
    e->name = provider.name();
    e->lifetime = provider.lifetime();
    e->recipe = recipeFor(provider);
    e->order = nextOrder_++;
    elements_.emplace(e->key, e);
    considerDisposal(*e);  // read without a listener: gone at the next flush unless kept
    return *e;
}

// Returns an owning pointer, so the element outlives its removal from the map while the caller
// uses it.
std::shared_ptr<Element> Core::obtainFresh(const ProviderBase &provider) {
    auto e = obtain(provider).shared_from_this();
    ensureFresh(*e);
    if (!e->disposed) return e;
    // Invalidated and dropped while being brought up to date (by a dependency's build): start afresh.
    e = obtain(provider).shared_from_this();
    ensureFresh(*e);
    return e;
}

void Core::ensureFresh(Element &e) {
    // Reaching an element that is still building means its build led back to itself.
    if (e.building) throw std::logic_error(("dependency cycle through " + e.name).toStdString());
    if (e.needsBuild) {
        rebuild(e);
        return;
    }
    if (!e.dirty) return;
    auto keep = e.shared_from_this();
    // Held, not borrowed: a dependency's rebuild runs provider code that may drop entries.
    std::vector<std::pair<std::shared_ptr<Element>, uint64_t>> dependencies;
    for (const auto &[dependency, seen] : e.dependencies)
        dependencies.emplace_back(dependency->shared_from_this(), seen);
    // Say this element saw a dependency at version 3. If the dependency rebuilds to an equal value
    // and publishes with ifChanged, it stays at 3 and this element is merely marked clean; at 4 it
    // is rebuilt. needsBuild is tested too, because a dependency's build may have invalidated this
    // element.
    for (const auto &[dependency, seen] : dependencies) {
        ensureFresh(*dependency);
        if (e.needsBuild || dependency->version != seen) {
            rebuild(e);
            return;
        }
    }
    e.dirty = false;
}

void Core::rebuild(Element &e) {
    if (e.disposed) return;
    auto keep = e.shared_from_this();
    // Disposers and links of the last build go before the new one starts. The old value stays, so
    // that publish() can compare against it.
    teardown(e);
    e.needsBuild = false;
    e.dirty = false;
    // Counted up again by link() as the build watches its dependencies.
    e.depth = 0;
    auto build = std::make_shared<BuildState>();
    build->core = this;
    build->element = &e;
    e.build = build;
    e.building = true;
    buildsRunning().push_back(&e);
    try {
        Ref ref(build);
        e.recipe->build(ref);
    } catch (...) {
        // A build detached from its element in the meantime must not overwrite the element's state
        // with its error.
        if (build->element == &e) {
            logFailure(e.name + QStringLiteral(" failed to build"), std::current_exception());
            e.value.reset();
            e.error = std::current_exception();
            ++e.version;
            // Dependents learn of the failure by the raised version: on their rebuild, reading
            // this element rethrows the error.
            markDependentsDirty(e);
        }
    }
    buildsRunning().pop_back();
    e.building = false;
    auto before = std::move(e.valueBeforeBuild);
    // Listeners hear of a build once, after it ends. If the value was 1 and the build published 2
    // and then 3, they get 1 and 3.
    if (std::exchange(e.changedWhileBuilding, false) && e.value) {
        auto now = e.value;
        notifyListeners(e, before.get(), now.get());
    }
    if (std::exchange(e.invalidatedWhileBuilding, false)) {
        // Kept in place (the caller holds it); built again at the next flush or read.
        teardown(e);
        e.needsBuild = true;
        markDependentsDirty(e);
    }
    if ((e.dirty || e.needsBuild) && !e.listeners.empty()) queue(e);
}

void Core::teardown(Element &e) {
    unlinkDependencies(e);
    std::shared_ptr<BuildState> build = std::move(e.build);
    if (!build) return;
    // Detached before any disposer runs, so whatever is still published through the old Ref finds
    // no element and is dropped.
    build->element = nullptr;
    auto disposers = std::move(build->disposers);
    for (auto &fn : disposers) {
        // Caught one by one, so a failing disposer does not keep the others from running.
        try {
            fn();
        } catch (...) {
            logFailure(e.name + QStringLiteral(" onDispose failed"), std::current_exception());
        }
    }
    auto subscriptions = std::move(build->subscriptions);
    subscriptions.clear();
    build->held.reset();  // breaks notifier -> Ref -> build cycles
}

void Core::link(Element &dependent, Element &dependency) {
    auto it = std::find_if(dependent.dependencies.begin(), dependent.dependencies.end(),
                           [&](const auto &d) { return d.first == &dependency; });
    if (it == dependent.dependencies.end()) {
        dependent.dependencies.emplace_back(&dependency, dependency.version);
        dependency.dependents.push_back(&dependent);
    } else {
        // Watching the same dependency again adds no second link; it only records the version now
        // seen.
        it->second = dependency.version;
    }
    // One more than the deepest dependency: with dependencies at depths 0 and 2 this becomes 3.
    // The flush sorts by it.
    dependent.depth = std::max(dependent.depth, dependency.depth + 1);
}

void Core::unlinkDependencies(Element &e) {
    // The list is emptied before the loop, so the element no longer refers to dependencies that
    // may be dropped.
    for (const auto &[dependency, seen] : std::exchange(e.dependencies, {})) {
        std::erase(dependency->dependents, &e);
        considerDisposal(*dependency);
    }
}

void Core::publish(BuildState &build, std::shared_ptr<const void> value, Notify notify) {
    Element *e = build.element;
    if (!e) return;
    auto keep = e->shared_from_this();
    std::shared_ptr<const void> previous = std::exchange(e->value, value);
    e->error = nullptr;
    // The value is stored but the version stays, so dependents do not see it as a change.
    if (notify == Notify::never) return;
    // A failed build cleared the value, so previous is null on recovery and even the same value as
    // before counts as a change.
    if (notify == Notify::ifChanged && previous && e->recipe->same(previous.get(), value.get())) return;
    ++e->version;
    markDependentsDirty(*e);
    if (e->building) {
        // Only the first effective change in a build records the old value; later ones leave it,
        // so listeners compare with the state before the build.
        if (!std::exchange(e->changedWhileBuilding, true)) e->valueBeforeBuild = std::move(previous);
        return;
    }
    notifyListeners(*e, previous.get(), value.get());
}

void Core::markDependentsDirty(Element &e) {
    // Copied so that the walk does not depend on the element's own list staying as it is.
    const auto dependents = e.dependents;
    for (Element *d : dependents) {
        if (d->dirty || d->needsBuild) continue;  // marked before, and its dependents with it
        d->dirty = true;
        // Without listeners it just stays dirty until someone reads it.
        if (!d->listeners.empty()) queue(*d);
        markDependentsDirty(*d);
    }
}

void Core::notifyListeners(Element &e, const void *previous, const void *next) {
    const auto listeners = e.listeners;  // a listener may close itself or others
    for (const auto &listener : listeners) {
        // Skips a listener closed by an earlier one in this same round.
        if (!listener->element) continue;
        try {
            listener->fn(previous, next);
        } catch (...) {
            logFailure(QStringLiteral("a listener of ") + e.name + QStringLiteral(" failed"), std::current_exception());
        }
    }
}

void Core::invalidate(Element &e) {
    if (e.disposed) return;
    if (e.building) {
        // Tearing down a running build would pull its state from under it; rebuild() acts on this
        // flag once the build returns.
        e.invalidatedWhileBuilding = true;
        return;
    }
    auto keep = e.shared_from_this();
    teardown(e);
    e.needsBuild = true;
    e.dirty = false;
    markDependentsDirty(e);
    // With listeners it is rebuilt at the next flush. With only dependents it stays, marked,
    // because they still point to it.
    if (!e.listeners.empty()) {
        queue(e);
    } else if (e.dependents.empty()) {
        remove(e);  // nothing uses it: the next read starts afresh
    }
}

void Core::invalidateFamily(const void *origin) {
    // Gathered first, since invalidate() may erase entries from the map being walked; then sorted
    // by creation, an order the map does not give.
    std::vector<std::shared_ptr<Element>> members;
    for (const auto &[key, e] : elements_) {
        if (key.origin.get() == origin && key.arg) members.push_back(e);
    }
    std::sort(members.begin(), members.end(), [](const auto &a, const auto &b) { return a->order < b->order; });
    for (const auto &e : members) invalidate(*e);
}

ProviderSubscription Core::addListener(const ProviderBase &provider, std::function<void(const void *, const void *)> fn,
                                       bool fireImmediately) {
    auto keep = obtainFresh(provider);
    Element &e = *keep;
    auto entry = std::make_shared<ListenerEntry>(ListenerEntry{std::move(fn), &e});
    e.listeners.push_back(entry);
    // An element invalidated during its own build comes back still needing one, and had perhaps no
    // listener then to get it queued.
    if (e.needsBuild || e.dirty) queue(e);
    // An element whose build failed has no value, so the immediate call is left out.
    if (fireImmediately && e.value) {
        auto value = e.value;
        try {
            entry->fn(nullptr, value.get());
        } catch (...) {
            logFailure(QStringLiteral("a listener of ") + e.name + QStringLiteral(" failed"), std::current_exception());
        }
    }
    return ProviderSubscription(weak_from_this(), entry);
}

void Core::removeListener(const std::shared_ptr<ListenerEntry> &entry) {
    // Clearing the pointer makes a second close do nothing, as does a close after shutdown() has
    // cleared it.
    Element *e = std::exchange(entry->element, nullptr);
    if (!e) return;
    std::erase(e->listeners, entry);
    considerDisposal(*e);
}

void Core::queue(Element &e) {
    // The same element may be queued twice; the second visit finds it fresh and returns at once.
    pending_.push_back(e.shared_from_this());
    scheduleFlush();
}

void Core::considerDisposal(Element &e) {
    if (!e.autoDispose() || !e.unused() || e.disposed) return;
    // Only a nomination: sweep() checks again, so an element that gains a user before then
    // survives.
    candidates_.push_back(e.shared_from_this());
    scheduleFlush();
}

void Core::remove(Element &e) {
    e.disposed = true;
    // The map may hold the last reference, so callers must own the element across this call.
    elements_.erase(e.key);
}

void Core::sweep() {
    // Dropping an element can leave its dependencies unused and nominate them in turn, so a chain
    // of three auto-dispose providers takes three rounds.
    while (!candidates_.empty()) {
        const auto candidates = std::exchange(candidates_, {});
        for (const auto &e : candidates) {
            if (e->disposed || e->building || !e->unused()) continue;
            teardown(*e);
            remove(*e);
        }
    }
}

void Core::scheduleFlush() {
    // One queued call serves all work that gathers before it runs.
    if (flushQueued_ || shuttingDown_) return;
    flushQueued_ = true;
    QMetaObject::invokeMethod(
        &context_,
        [weak = weak_from_this()] {
            // The weak pointer turns the call into nothing if the core is gone by then.
            if (auto core = weak.lock()) core->flush();
        },
        Qt::QueuedConnection);
}

void Core::flush() {
    if (flushing_ || shuttingDown_) return;  // a flush from inside a flush: the running one goes on
    flushing_ = true;
    flushQueued_ = false;
    for (int round = 0; !pending_.empty(); ++round) {
        if (round == kMaxFlushRounds) {
            logLine(QStringLiteral("[state] providers keep changing each other; rebuilding later"));
            break;
        }
        auto batch = std::exchange(pending_, {});
        // Shallow elements first, so dependencies tend to settle before what is built on them;
        // ties go by age.
        std::sort(batch.begin(), batch.end(), [](const auto &a, const auto &b) {
            return a->depth != b->depth ? a->depth < b->depth : a->order < b->order;
        });
        for (const auto &e : batch) {
            // An element that lost its listeners since it was queued stays stale until it is read.
            if (e->disposed || e->listeners.empty()) continue;
            try {
                ensureFresh(*e);
            } catch (...) {
                logFailure(e->name + QStringLiteral(" could not be rebuilt"), std::current_exception());
            }
        }
    }
    sweep();
    flushing_ = false;
    // Picks up what the round limit left over or the sweep brought up, on a later turn of the
    // event loop.
    if (!pending_.empty() || !candidates_.empty()) {
        flushQueued_ = false;
        scheduleFlush();
    }
}

void Core::shutdown() {
    shuttingDown_ = true;
    pending_.clear();
    candidates_.clear();
    std::vector<std::shared_ptr<Element>> all;
    all.reserve(elements_.size());
    for (const auto &[key, e] : elements_) all.push_back(e);
    std::sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a->order > b->order; });
    // All listeners are cut off before the first teardown, so nothing disposers do can reach them.
    for (const auto &e : all) {
        for (const auto &listener : e->listeners) listener->element = nullptr;
        e->listeners.clear();
    }
    // The elements refer to each other by plain pointers; the vector keeps them all alive until
    // the last link is undone.
    for (const auto &e : all) teardown(*e);
    for (const auto &e : all) {
        e->disposed = true;
        e->dependents.clear();
    }
    elements_.clear();
}

const void *readValue(Core &core, const ProviderBase &provider, BuildState *watcher) {
    auto e = core.obtainFresh(provider);
    // Linked before the error is rethrown, so a watcher of a failed provider is still rebuilt when
    // that provider recovers.
    if (watcher && watcher->element) core.link(*watcher->element, *e);
    if (e->error) std::rethrow_exception(e->error);
    if (!e->value) throw std::logic_error((provider.name() + " has no value yet").toStdString());
    // The pointer is borrowed from the element and lasts only as long as something holds this
    // value.
    return e->value.get();
}

// Takes no watcher, so fetching a notifier creates no dependency on it.
std::shared_ptr<void> heldObject(Core &core, const ProviderBase &provider) {
    auto e = core.obtainFresh(provider);
    if (e->error) std::rethrow_exception(e->error);
    if (!e->build || !e->build->held) throw std::logic_error((provider.name() + " has no notifier").toStdString());
    return e->build->held;
}

ProviderSubscription listen(const std::shared_ptr<Core> &core, const ProviderBase &provider,
                            std::function<void(const void *, const void *)> fn, bool fireImmediately) {
    return core->addListener(provider, std::move(fn), fireImmediately);
}

void Access::publish(Ref &ref, std::shared_ptr<const void> value, Notify notify) {
    // A Ref from an earlier build may still be in use by a late callback; its value is dropped.
    if (!ref.mounted()) return;
    ref.core().publish(*ref.build_, std::move(value), notify);
}

std::shared_ptr<const void> Access::current(Ref &ref) {
    if (!ref.mounted() || !ref.build_->element) return nullptr;
    return ref.build_->element->value;
}

void Access::hold(Ref &ref, std::shared_ptr<void> object) {
    ref.core();
    ref.build_->held = std::move(object);
}

}  // namespace state::detail
