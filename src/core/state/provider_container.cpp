#include "core/state/provider_container.h"

#include "core/utils/log.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace state {

QString errorText(const std::exception_ptr &error) {
    if (!error) return QString();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

namespace detail {

namespace {
// A flush that keeps finding new work (a listener that invalidates what it listens to) yields to
// the event loop after this many rounds.
constexpr int kMaxFlushRounds = 100;

void logFailure(const QString &what, const std::exception_ptr &error) {
    logLine(QStringLiteral("[state] %1: %2").arg(what, errorText(error)));
}
}  // namespace

bool Key::operator==(const Key &other) const {
    if (origin.get() != other.origin.get()) return false;
    if (!arg || !other.arg) return !arg && !other.arg;
    return arg->equals(*other.arg);
}

std::size_t KeyHash::operator()(const Key &key) const {
    const std::size_t h = std::hash<const void *>{}(key.origin.get());
    return key.arg ? h ^ (key.arg->hash() + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)) : h;
}

struct Element;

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
    teardown(e);
    e.needsBuild = false;
    e.dirty = false;
    e.depth = 0;
    auto build = std::make_shared<BuildState>();
    build->core = this;
    build->element = &e;
    e.build = build;
    e.building = true;
    try {
        Ref ref(build);
        e.recipe->build(ref);
    } catch (...) {
        if (build->element == &e) {
            logFailure(e.name + QStringLiteral(" failed to build"), std::current_exception());
            e.value.reset();
            e.error = std::current_exception();
            ++e.version;
            markDependentsDirty(e);
        }
    }
    e.building = false;
    auto before = std::move(e.valueBeforeBuild);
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
    build->element = nullptr;
    auto disposers = std::move(build->disposers);
    for (auto &fn : disposers) {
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
        it->second = dependency.version;
    }
    dependent.depth = std::max(dependent.depth, dependency.depth + 1);
}

void Core::unlinkDependencies(Element &e) {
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
    if (notify == Notify::never) return;
    if (notify == Notify::ifChanged && previous && e->recipe->same(previous.get(), value.get())) return;
    ++e->version;
    markDependentsDirty(*e);
    if (e->building) {
        if (!std::exchange(e->changedWhileBuilding, true)) e->valueBeforeBuild = std::move(previous);
        return;
    }
    notifyListeners(*e, previous.get(), value.get());
}

void Core::markDependentsDirty(Element &e) {
    const auto dependents = e.dependents;
    for (Element *d : dependents) {
        if (d->dirty || d->needsBuild) continue;  // marked before, and its dependents with it
        d->dirty = true;
        if (!d->listeners.empty()) queue(*d);
        markDependentsDirty(*d);
    }
}

void Core::notifyListeners(Element &e, const void *previous, const void *next) {
    const auto listeners = e.listeners;  // a listener may close itself or others
    for (const auto &listener : listeners) {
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
        e.invalidatedWhileBuilding = true;
        return;
    }
    auto keep = e.shared_from_this();
    teardown(e);
    e.needsBuild = true;
    e.dirty = false;
    markDependentsDirty(e);
    if (!e.listeners.empty()) {
        queue(e);
    } else if (e.dependents.empty()) {
        remove(e);  // nothing uses it: the next read starts afresh
    }
}

void Core::invalidateFamily(const void *origin) {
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
    if (e.needsBuild || e.dirty) queue(e);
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
    Element *e = std::exchange(entry->element, nullptr);
    if (!e) return;
    std::erase(e->listeners, entry);
    considerDisposal(*e);
}

void Core::queue(Element &e) {
    pending_.push_back(e.shared_from_this());
    scheduleFlush();
}

void Core::considerDisposal(Element &e) {
    if (!e.autoDispose() || !e.unused() || e.disposed) return;
    candidates_.push_back(e.shared_from_this());
    scheduleFlush();
}

void Core::remove(Element &e) {
    e.disposed = true;
    elements_.erase(e.key);
}

void Core::sweep() {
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
    if (flushQueued_ || shuttingDown_) return;
    flushQueued_ = true;
    QMetaObject::invokeMethod(
        &context_,
        [weak = weak_from_this()] {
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
        std::sort(batch.begin(), batch.end(), [](const auto &a, const auto &b) {
            return a->depth != b->depth ? a->depth < b->depth : a->order < b->order;
        });
        for (const auto &e : batch) {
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
    for (const auto &e : all) {
        for (const auto &listener : e->listeners) listener->element = nullptr;
        e->listeners.clear();
    }
    for (const auto &e : all) teardown(*e);
    for (const auto &e : all) {
        e->disposed = true;
        e->dependents.clear();
    }
    elements_.clear();
}

const void *readValue(Core &core, const ProviderBase &provider, BuildState *watcher) {
    auto e = core.obtainFresh(provider);
    if (watcher && watcher->element) core.link(*watcher->element, *e);
    if (e->error) std::rethrow_exception(e->error);
    if (!e->value) throw std::logic_error((provider.name() + " has no value yet").toStdString());
    return e->value.get();
}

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
    if (!ref.mounted()) return;
    ref.core().publish(*ref.build_, std::move(value), notify);
}

void Access::hold(Ref &ref, std::shared_ptr<void> object) {
    ref.core();
    ref.build_->held = std::move(object);
}

}  // namespace detail

ProviderBase::ProviderBase(QString name, Lifetime lifetime, std::shared_ptr<const detail::Recipe> recipe)
    : description_(std::make_shared<const detail::Description>(
          detail::Description{std::move(name), lifetime, std::move(recipe)})) {
    key_.origin = description_;
}

ProviderBase::ProviderBase(detail::Member member)
    : key_(std::move(member.key)), description_(std::move(member.description)) {}

ProviderSubscription &ProviderSubscription::operator=(ProviderSubscription &&other) noexcept {
    if (this != &other) {
        close();
        core_ = std::move(other.core_);
        entry_ = std::move(other.entry_);
    }
    return *this;
}

void ProviderSubscription::close() {
    auto core = core_.lock();
    auto entry = entry_.lock();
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
    if (detail::Element *e = c.find(provider.key())) c.invalidate(*e);
}

void Ref::invalidateFamily(const FamilyBase &family) {
    core().invalidateFamily(family.origin());
}

void Ref::invalidateSelf() {
    core().invalidate(*build_->element);
}

void Ref::onDispose(std::function<void()> fn) {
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
    if (installedInstance == this) installedInstance = nullptr;
    core_->shutdown();
}

ProviderContainer &ProviderContainer::instance() {
    if (installedInstance) return *installedInstance;
    // Made once and never destroyed: providers may hold services that outlive static destruction.
    static ProviderContainer *const processWide = new ProviderContainer();
    return *processWide;
}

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
