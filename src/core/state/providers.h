#pragma once

// The kinds of providers; the API is described in provider_container.h.

#include "core/state/provider_container.h"
#include "core/state/state_notifier.h"

#include <QCoroTask>

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <variant>

namespace state {

template <typename P, typename A>
class Family;

namespace detail {

template <typename T>
using ValueOf = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <typename Body, typename A>
struct WithArgT;
template <typename R, typename A>
struct WithArgT<std::function<R(Ref &)>, A> {
    using type = std::function<R(Ref &, const A &)>;
};
// A family's body: the member body with the member's argument after the Ref.
template <typename Body, typename A>
using WithArg = typename WithArgT<Body, A>::type;

template <typename T>
bool sameValue(const T &a, const T &b) {
    if constexpr (std::equality_comparable<T>) {
        return a == b;
    } else {
        return false;
    }
}

// Provider<T>: the body's return value; a rebuild equal to the previous value tells nobody.
template <typename T>
class ValueRecipe final : public Recipe {
public:
    using V = ValueOf<T>;
    explicit ValueRecipe(std::function<T(Ref &)> body) : body_(std::move(body)) {}
    void build(Ref &ref) const override {
        if constexpr (std::is_void_v<T>) {
            body_(ref);
            Access::publish(ref, std::make_shared<const V>(), Notify::ifChanged);
        } else {
            Access::publish(ref, std::make_shared<const V>(body_(ref)), Notify::ifChanged);
        }
    }
    bool same(const void *a, const void *b) const override {
        return sameValue(*static_cast<const V *>(a), *static_cast<const V *>(b));
    }

private:
    std::function<T(Ref &)> body_;
};

// StateNotifierProvider: the notifier lives as long as the build; its state is the value.
template <typename N, typename T>
class NotifierRecipe final : public Recipe {
public:
    explicit NotifierRecipe(std::function<std::unique_ptr<N>(Ref &)> create) : create_(std::move(create)) {}
    void build(Ref &ref) const override {
        std::shared_ptr<N> notifier = create_(ref);
        if (!notifier) throw std::logic_error("the notifier factory made no notifier");
        Access::hold(ref, notifier);
        std::weak_ptr<N> weak = notifier;
        ref.onDispose([weak] {
            if (auto n = weak.lock()) n->detach();
        });
        notifier->attach([ref](std::shared_ptr<const T> next, bool notify) mutable {
            if (ref.mounted()) Access::publish(ref, std::move(next), notify ? Notify::always : Notify::never);
        });
        Access::publish(ref, notifier->statePtr(), Notify::always);
    }

private:
    std::function<std::unique_ptr<N>(Ref &)> create_;
};

// FutureProvider: loading, then the task's data or error. A result that arrives after its build
// ended is dropped; the recipe stays alive until the task ends (it owns the body and its argument).
template <typename T>
class FutureRecipe final : public Recipe {
public:
    explicit FutureRecipe(std::function<QCoro::Task<T>(Ref &)> body) : body_(std::move(body)) {}
    void build(Ref &ref) const override {
        Access::publish(ref, std::make_shared<const AsyncValue<T>>(), Notify::always);
        auto keptRef = std::make_shared<Ref>(ref);
        try {
            settle(body_(*keptRef), keptRef, shared_from_this());
        } catch (...) {
            Access::publish(ref, std::make_shared<const AsyncValue<T>>(AsyncValue<T>::error(std::current_exception())),
                            Notify::always);
        }
    }

private:
    static QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<Ref> ref, std::shared_ptr<const Recipe> keep) {
        AsyncValue<T> outcome;
        try {
            outcome = AsyncValue<T>::data(co_await std::move(task));
        } catch (...) {
            outcome = AsyncValue<T>::error(std::current_exception());
        }
        if (ref->mounted()) {
            Access::publish(*ref, std::make_shared<const AsyncValue<T>>(std::move(outcome)), Notify::always);
        }
        keep.reset();
    }

    std::function<QCoro::Task<T>(Ref &)> body_;
};

// StreamProvider: loading, then every value or error the stream delivers; the subscription ends
// with the build. While it reloads (a rebuild before its first value) or after an error, the
// value keeps the last data readable through latestOrNull(); a rebuild that starts from an error
// keeps that error readable through latestError() until data arrives.
template <typename T>
class StreamRecipe final : public Recipe {
public:
    explicit StreamRecipe(std::function<Stream<T>(Ref &)> body) : body_(std::move(body)) {}
    void build(Ref &ref) const override {
        auto latest = std::make_shared<std::shared_ptr<const T>>();
        std::exception_ptr failedBefore;
        if (auto before = std::static_pointer_cast<const AsyncValue<T>>(Access::current(ref))) {
            if (const T *data = before->latestOrNull()) *latest = std::make_shared<const T>(*data);
            failedBefore = before->latestError();
        }
        Access::publish(ref,
                        std::make_shared<const AsyncValue<T>>(
                            AsyncValue<T>().withPrevious(latest->get()).withPreviousError(failedBefore)),
                        Notify::always);
        auto subscription = std::make_shared<Subscription>();
        ref.onDispose([subscription] { subscription->cancel(); });
        try {
            *subscription = body_(ref).listen(
                [ref, latest](const T &value) mutable {
                    *latest = std::make_shared<const T>(value);
                    deliver(ref, AsyncValue<T>::data(value));
                },
                [ref, latest](std::exception_ptr error) mutable {
                    deliver(ref, AsyncValue<T>::error(error).withPrevious(latest->get()));
                });
        } catch (...) {
            deliver(ref, AsyncValue<T>::error(std::current_exception()).withPrevious(latest->get()));
        }
    }

private:
    static void deliver(Ref &ref, AsyncValue<T> value) {
        if (ref.mounted())
            Access::publish(ref, std::make_shared<const AsyncValue<T>>(std::move(value)), Notify::always);
    }
    std::function<Stream<T>(Ref &)> body_;
};

}  // namespace detail

// The common front of the provider kinds: a name, a body, a lifetime; a family form; overrides.
template <typename Self, typename V, typename BodyT>
class ProviderKind : public ProviderOf<V> {
public:
    using Body = BodyT;

    ProviderKind(QString name, Body body, Lifetime lifetime = Lifetime::keepAlive)
        : ProviderOf<V>(std::move(name), lifetime, Self::makeRecipe(std::move(body))) {}
    explicit ProviderKind(detail::Member member) : ProviderOf<V>(std::move(member)) {}

    // Providers made from an argument: family(arg) is the member for that argument.
    template <typename A>
    static Family<Self, A> family(QString name, detail::WithArg<Body, A> body,
                                  Lifetime lifetime = Lifetime::keepAlive) {
        return Family<Self, A>(std::move(name), std::move(body), lifetime);
    }

    // This provider builds with `body` instead.
    Override overrideWith(Body body) const {
        return detail::overrideOf(this->key(), Self::makeRecipe(std::move(body)));
    }
};

// A value computed by its body, usually from other providers it watches.
template <typename T>
class Provider : public ProviderKind<Provider<T>, detail::ValueOf<T>, std::function<T(Ref &)>> {
    using Kind = ProviderKind<Provider<T>, detail::ValueOf<T>, std::function<T(Ref &)>>;

public:
    using Kind::Kind;
    static std::shared_ptr<const detail::Recipe> makeRecipe(std::function<T(Ref &)> body) {
        return std::make_shared<detail::ValueRecipe<T>>(std::move(body));
    }
};

// A StateNotifier made by the body; the provider's value is the notifier's state.
template <typename N, typename T = typename N::State>
class StateNotifierProvider
    : public ProviderKind<StateNotifierProvider<N, T>, T, std::function<std::unique_ptr<N>(Ref &)>> {
public:
    using Kind = ProviderKind<StateNotifierProvider<N, T>, T, std::function<std::unique_ptr<N>(Ref &)>>;
    using Notifier = N;
    using Kind::Kind;
    static std::shared_ptr<const detail::Recipe> makeRecipe(std::function<std::unique_ptr<N>(Ref &)> create) {
        return std::make_shared<detail::NotifierRecipe<N, T>>(std::move(create));
    }
    // A notifier cannot be replaced by a bare value: override with a factory instead.
    Override overrideWithValue(T) const = delete;
};

// A plain piece of state that callers set: container.notifier(p).setState(v).
template <typename T>
class StateProvider : public ProviderKind<StateProvider<T>, T, std::function<T(Ref &)>> {
public:
    using Kind = ProviderKind<StateProvider<T>, T, std::function<T(Ref &)>>;
    using Notifier = StateController<T>;
    using Kind::Kind;
    static std::shared_ptr<const detail::Recipe> makeRecipe(std::function<T(Ref &)> initial) {
        return StateNotifierProvider<StateController<T>, T>::makeRecipe(
            [initial = std::move(initial)](Ref &ref) { return std::make_unique<StateController<T>>(initial(ref)); });
    }
    // This provider starts from `value` instead.
    Override overrideWithValue(T value) const {
        return this->overrideWith([value](Ref &) { return value; });
    }
};

// The data of a QCoro task, as AsyncValue<T>.
template <typename T>
class FutureProvider : public ProviderKind<FutureProvider<T>, AsyncValue<T>, std::function<QCoro::Task<T>(Ref &)>> {
public:
    using Kind = ProviderKind<FutureProvider<T>, AsyncValue<T>, std::function<QCoro::Task<T>(Ref &)>>;
    using Kind::Kind;
    static std::shared_ptr<const detail::Recipe> makeRecipe(std::function<QCoro::Task<T>(Ref &)> body) {
        return std::make_shared<detail::FutureRecipe<T>>(std::move(body));
    }
};

// The latest value of a Stream, as AsyncValue<T>.
template <typename T>
class StreamProvider : public ProviderKind<StreamProvider<T>, AsyncValue<T>, std::function<Stream<T>(Ref &)>> {
public:
    using Kind = ProviderKind<StreamProvider<T>, AsyncValue<T>, std::function<Stream<T>(Ref &)>>;
    using Kind::Kind;
    static std::shared_ptr<const detail::Recipe> makeRecipe(std::function<Stream<T>(Ref &)> body) {
        return std::make_shared<detail::StreamRecipe<T>>(std::move(body));
    }
};

// Providers of kind P made from an argument of type A (hashable with qHash or std::hash, and ==).
// Each argument is a member of its own; invalidateFamily reaches every member.
template <typename P, typename A>
class Family : public FamilyBase {
public:
    using Body = detail::WithArg<typename P::Body, A>;

    Family(QString name, Body body, Lifetime lifetime)
        : Family(std::make_shared<const Shared>(Shared{std::move(name), lifetime, std::move(body)})) {}

    P operator()(A arg) const {
        auto boundArg = std::make_shared<const detail::Arg<A>>(std::move(arg));
        auto description = std::make_shared<const detail::Description>(
            detail::Description{shared_->name, shared_->lifetime, bind(shared_->body, boundArg)});
        return P(detail::Member{detail::Key{shared_, boundArg}, std::move(description)});
    }

    // Every member builds with `body` instead.
    Override overrideWith(Body body) const {
        return Override{detail::Key{shared_, nullptr}, true, [body](const std::shared_ptr<const detail::ArgBase> &arg) {
                            return bind(body, std::static_pointer_cast<const detail::Arg<A>>(arg));
                        }};
    }

private:
    struct Shared {
        QString name;
        Lifetime lifetime;
        Body body;
    };
    explicit Family(std::shared_ptr<const Shared> shared) : FamilyBase(shared), shared_(std::move(shared)) {}

    static std::shared_ptr<const detail::Recipe> bind(const Body &body, std::shared_ptr<const detail::Arg<A>> arg) {
        return P::makeRecipe([body, arg](Ref &ref) { return body(ref, arg->value); });
    }

    std::shared_ptr<const Shared> shared_;
};

}  // namespace state
