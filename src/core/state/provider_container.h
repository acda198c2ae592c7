#pragma once

// The provider container: named, typed pieces of state that screens and services watch, read,
// listen to and invalidate. Everything runs on the UI thread.
//
// Declaring (global, immutable descriptions; include "core/state/providers.h"):
//   inline const auto taxRateProvider = Provider<double>("taxRate", [](Ref &ref) {
//       return ref.watch(settingsProvider).gstPercentage; });                 // computed from others
//   inline const auto settingsProvider = StateNotifierProvider<SettingsNotifier>("settings",
//       [](Ref &ref) { return std::make_unique<SettingsNotifier>(ref); });    // notifier + its state
//   inline const auto cartOpenProvider = StateProvider<bool>("cartOpen", [](Ref &) { return false; });
//   inline const auto billsOfDay = FutureProvider<QList<Bill>>::family<QDate>("billsOfDay",
//       [](Ref &ref, const QDate &day) -> QCoro::Task<QList<Bill>> { ... });  // AsyncValue<QList<Bill>>
//   inline const auto ordersProvider = StreamProvider<QList<Order>>("orders", [](Ref &ref) {
//       return service.ordersEmitter().stream(); });                          // AsyncValue<QList<Order>>
//   A trailing Lifetime::autoDispose disposes a provider once nothing listens to it or watches it
//   (after the next flush); the default Lifetime::keepAlive keeps it for the container's life.
//   A provider of no value is Provider<void> (its value is std::monostate).
//
// Using (container, or the Ref handed to a provider body):
//   container.read(p)               current value (built on first use); rethrows a build error
//   container.notifier(p)           the StateNotifier of a notifier or state provider
//   container.listen(p, fn[, true]) fn(const V *previous, const V &next) on every change, in the
//                                   order listeners were added (true: also at once, previous null);
//                                   keep the returned subscription, dropping it stops listening
//   container.invalidate(p)         drop the current build (its onDispose callbacks run at once);
//   container.invalidateFamily(f)   rebuilt at the next flush when listened, else on the next read
//   container.refresh(p), exists(p) invalidate and read again; whether p has an entry now
//   ref.watch(p)                    read and depend: the body is rebuilt when p's value changes
//   ref.read / notifier / listen / invalidate / invalidateFamily / invalidateSelf / onDispose /
//   mounted / container           (ref.listen subscriptions end with the build)
//   ProviderWatcher (provider_watcher.h) lets a QWidget watch providers and refresh.
//
// Change propagation: a changed value tells its own listeners at once and marks everything that
// watches it as dirty; a flush, queued on the event loop (or container.flush()), rebuilds the dirty
// providers that are listened to, each at most once per change (dependencies first), and disposes
// the auto-dispose providers nobody uses. Reading a dirty provider rebuilds it on the spot, so a read
// never sees a stale value. A rebuilt Provider<T> whose value == the previous one tells nobody.
// Changes made while a provider builds (a future's "loading") reach its listeners when the build
// ends. Errors: a throwing body is logged "[state] <name> failed to build: ..." and rethrown to
// readers; a throwing listener or onDispose callback is logged and the others still run.
//
// Notifiers: StateNotifier<T>::setState tells listeners only when updateShouldNotify(prev, next)
// (default: !(prev == next) when T has ==, else always; hold a shared_ptr as T to compare by object).
// An invalidated notifier is dropped; async notifier methods keep themselves alive across co_await
// with `auto self = shared_from_this();`. Future bodies may keep using their Ref after awaiting; once
// the build is gone ref.mounted() is false, other Ref calls throw and the result is discarded.
// A family body's `const A &` argument stays valid for the whole run of the body.
//
// Tests: ProviderContainer c({p.overrideWithValue(v), q.overrideWith(body), f(arg).overrideWith(..),
// f.overrideWith(familyBody)}).

#include "core/state/async_value.h"
#include "core/state/stream.h"

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace state {

class ProviderContainer;
class Ref;

enum class Lifetime { keepAlive, autoDispose };

// The listener of one provider: `previous` is null the first time a value is seen.
template <typename V>
using Listener = std::function<void(const V *previous, const V &next)>;

namespace detail {

class Core;
struct BuildState;
struct ListenerEntry;

// A family member's argument, hashed and compared by value.
class ArgBase {
public:
    virtual ~ArgBase() = default;
    virtual std::size_t hash() const = 0;
    virtual bool equals(const ArgBase &other) const = 0;  // `other` belongs to the same family
};

template <typename A>
class Arg final : public ArgBase {
public:
    explicit Arg(A v) : value(std::move(v)) {}
    std::size_t hash() const override {
        if constexpr (requires(const A &a) { qHash(a, std::size_t{}); }) {
            return qHash(value, std::size_t{0});
        } else {
            return std::hash<A>{}(value);
        }
    }
    bool equals(const ArgBase &other) const override { return value == static_cast<const Arg &>(other).value; }
    const A value;
};

// Which provider, or which member of a family (origin = the family, arg = the argument).
struct Key {
    std::shared_ptr<const void> origin;  // held so that its address stays unique
    std::shared_ptr<const ArgBase> arg;
    bool operator==(const Key &other) const;
};
struct KeyHash {
    std::size_t operator()(const Key &key) const;
};

// How one build of a provider makes its value (typed recipes live in providers.h).
class Recipe : public std::enable_shared_from_this<Recipe> {
public:
    virtual ~Recipe() = default;
    virtual void build(Ref &ref) const = 0;
    // Whether a rebuilt value equals the previous one, so that nobody needs telling.
    virtual bool same(const void *, const void *) const { return false; }
};

struct Description {
    QString name;
    Lifetime lifetime = Lifetime::keepAlive;
    std::shared_ptr<const Recipe> recipe;
};

// A family member as handed from a family to its provider type.
struct Member {
    Key key;
    std::shared_ptr<const Description> description;
};

enum class Notify { ifChanged, always, never };

// What typed recipes may do with the build they run in.
struct Access {
    // Sets the build's value; `never` replaces it silently (a notifier that chose not to notify).
    static void publish(Ref &ref, std::shared_ptr<const void> value, Notify notify);
    // Keeps `object` (a notifier) for as long as the build lives.
    static void hold(Ref &ref, std::shared_ptr<void> object);
    // The provider's value as it stands (in a rebuild, before its first publish: the last
    // build's value); null when it has none.
    static std::shared_ptr<const void> current(Ref &ref);
};

}  // namespace detail

// What the container knows of any provider: its identity, name, lifetime and recipe. Copies of a
// provider object are the same provider.
class ProviderBase {
public:
    const QString &name() const { return description_->name; }
    Lifetime lifetime() const { return description_->lifetime; }
    const detail::Key &key() const { return key_; }
    const detail::Description &description() const { return *description_; }

protected:
    ProviderBase(QString name, Lifetime lifetime, std::shared_ptr<const detail::Recipe> recipe);
    explicit ProviderBase(detail::Member member);

private:
    detail::Key key_;
    std::shared_ptr<const detail::Description> description_;
};

// A replacement used by one container (tests): a provider, one family member or a whole family.
struct Override {
    detail::Key key;
    bool wholeFamily = false;
    std::function<std::shared_ptr<const detail::Recipe>(const std::shared_ptr<const detail::ArgBase> &arg)> recipe;
};

namespace detail {
template <typename V>
class ConstantRecipe final : public Recipe {
public:
    explicit ConstantRecipe(V value) : value_(std::make_shared<const V>(std::move(value))) {}
    void build(Ref &ref) const override { Access::publish(ref, value_, Notify::ifChanged); }

private:
    std::shared_ptr<const V> value_;
};

inline Override overrideOf(const Key &key, std::shared_ptr<const Recipe> recipe) {
    return Override{key, false, [recipe](const std::shared_ptr<const ArgBase> &) { return recipe; }};
}
}  // namespace detail

// Any provider whose value reads as V.
template <typename V>
class ProviderOf : public ProviderBase {
public:
    using Value = V;

    // This provider gives `value` instead of building.
    Override overrideWithValue(V value) const {
        return detail::overrideOf(key(), std::make_shared<detail::ConstantRecipe<V>>(std::move(value)));
    }

protected:
    using ProviderBase::ProviderBase;
};

// The identity of a family, for invalidateFamily.
class FamilyBase {
public:
    const void *origin() const { return origin_.get(); }

protected:
    explicit FamilyBase(std::shared_ptr<const void> origin) : origin_(std::move(origin)) {}

private:
    std::shared_ptr<const void> origin_;
};

// One listener registration; closes when closed, destroyed or when its container is gone.
class [[nodiscard]] ProviderSubscription {
public:
    ProviderSubscription() = default;
    ProviderSubscription(ProviderSubscription &&other) noexcept = default;
    ProviderSubscription &operator=(ProviderSubscription &&other) noexcept;
    ProviderSubscription(const ProviderSubscription &) = delete;
    ProviderSubscription &operator=(const ProviderSubscription &) = delete;
    ~ProviderSubscription() { close(); }

    void close();
    bool active() const;

private:
    friend class detail::Core;
    ProviderSubscription(std::weak_ptr<detail::Core> core, std::weak_ptr<detail::ListenerEntry> entry)
        : core_(std::move(core)), entry_(std::move(entry)) {}
    std::weak_ptr<detail::Core> core_;
    std::weak_ptr<detail::ListenerEntry> entry_;
};

namespace detail {
// The type-erased operations behind the typed front (provider_container.cpp).
const void *readValue(Core &core, const ProviderBase &provider, BuildState *watcher);
std::shared_ptr<void> heldObject(Core &core, const ProviderBase &provider);
ProviderSubscription listen(const std::shared_ptr<Core> &core, const ProviderBase &provider,
                            std::function<void(const void *, const void *)> fn, bool fireImmediately);
template <typename V>
std::function<void(const void *, const void *)> eraseListener(Listener<V> fn) {
    return [fn = std::move(fn)](const void *previous, const void *next) {
        fn(static_cast<const V *>(previous), *static_cast<const V *>(next));
    };
}
}  // namespace detail

// The handle a provider body gets for its build. Copies refer to the same build; once the build
// is invalidated or disposed, mounted() is false and every other call throws std::logic_error.
class Ref {
public:
    explicit Ref(std::shared_ptr<detail::BuildState> build) : build_(std::move(build)) {}

    template <typename V>
    const V &watch(const ProviderOf<V> &provider) {
        return *static_cast<const V *>(detail::readValue(core(), provider, build_.get()));
    }
    template <typename V>
    const V &read(const ProviderOf<V> &provider) {
        return *static_cast<const V *>(detail::readValue(core(), provider, nullptr));
    }
    template <typename P>
    typename P::Notifier &notifier(const P &provider) {
        return *std::static_pointer_cast<typename P::Notifier>(detail::heldObject(core(), provider));
    }
    // Listens for as long as this build lives.
    template <typename V>
    void listen(const ProviderOf<V> &provider, Listener<V> fn, bool fireImmediately = false) {
        keepSubscription(
            detail::listen(sharedCore(), provider, detail::eraseListener<V>(std::move(fn)), fireImmediately));
    }
    void invalidate(const ProviderBase &provider);
    void invalidateFamily(const FamilyBase &family);
    void invalidateSelf();
    // Runs when this build ends (invalidated, rebuilt, disposed or the container destroyed).
    void onDispose(std::function<void()> fn);
    bool mounted() const;
    ProviderContainer &container() const;

private:
    friend struct detail::Access;
    detail::Core &core() const;
    std::shared_ptr<detail::Core> sharedCore() const;
    void keepSubscription(ProviderSubscription subscription);
    std::shared_ptr<detail::BuildState> build_;
};

void buildOnce(ProviderContainer &container, const ProviderBase &provider);

class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<Override> overrides = {});
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer &) = delete;
    ProviderContainer &operator=(const ProviderContainer &) = delete;

    // The process-wide container: the installed one, else one made on first use for the whole run.
    static ProviderContainer &instance();
    static void setInstance(ProviderContainer *container);

    template <typename V>
    const V &read(const ProviderOf<V> &provider) {
        return *static_cast<const V *>(detail::readValue(*core_, provider, nullptr));
    }
    template <typename P>
    typename P::Notifier &notifier(const P &provider) {
        return *std::static_pointer_cast<typename P::Notifier>(detail::heldObject(*core_, provider));
    }
    template <typename V>
    ProviderSubscription listen(const ProviderOf<V> &provider, Listener<V> fn, bool fireImmediately = false) {
        return detail::listen(core_, provider, detail::eraseListener<V>(std::move(fn)), fireImmediately);
    }
    // Invalidates and reads again at once.
    template <typename V>
    const V &refresh(const ProviderOf<V> &provider) {
        invalidate(provider);
        return read(provider);
    }
    void invalidate(const ProviderBase &provider);
    void invalidateFamily(const FamilyBase &family);
    // Whether the provider currently has an entry (built, or invalidated and awaiting its rebuild).
    bool exists(const ProviderBase &provider) const;
    // Runs the queued rebuilds, listener calls and disposals now.
    void flush();

private:
    friend void buildOnce(ProviderContainer &container, const ProviderBase &provider);
    std::shared_ptr<detail::Core> core_;
};

}  // namespace state
