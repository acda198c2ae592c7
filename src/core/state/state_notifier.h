#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <utility>

namespace state {

namespace detail {
template <typename N, typename T>
class NotifierRecipe;
}

// Holds one immutable state object and replaces it on every change. Listeners of its provider are
// told when updateShouldNotify(previous, next) says so.
template <typename T>
class StateNotifier : public std::enable_shared_from_this<StateNotifier<T>> {
public:
    using State = T;

    explicit StateNotifier(T initial) : state_(std::make_shared<const T>(std::move(initial))) {}
    virtual ~StateNotifier() = default;
    StateNotifier(const StateNotifier &) = delete;
    StateNotifier &operator=(const StateNotifier &) = delete;

    const T &state() const { return *state_; }
    // False once its provider's build has ended; later states reach nobody.
    bool mounted() const { return mounted_; }

protected:
    void setState(T next) {
        const bool notify = updateShouldNotify(*state_, next);
        state_ = std::make_shared<const T>(std::move(next));
        if (!onChange_) return;
        // A listener may end the build that owns this notifier: keep both alive for the call.
        auto self = this->weak_from_this().lock();
        auto onChange = onChange_;
        onChange(state_, notify);
    }
    // Default: by value when T has ==, otherwise every new state counts as a change.
    virtual bool updateShouldNotify(const T &previous, const T &next) const {
        if constexpr (std::equality_comparable<T>) {
            return !(previous == next);
        } else {
            return true;
        }
    }
    // Called once when the provider's build ends (cancel timers and subscriptions here).
    virtual void dispose() {}

private:
    template <typename, typename>
    friend class detail::NotifierRecipe;

    std::shared_ptr<const T> statePtr() const { return state_; }
    void attach(std::function<void(std::shared_ptr<const T>, bool)> onChange) { onChange_ = std::move(onChange); }
    void detach() {
        if (!mounted_) return;
        mounted_ = false;
        onChange_ = {};
        dispose();
    }

    std::shared_ptr<const T> state_;
    std::function<void(std::shared_ptr<const T>, bool)> onChange_;
    bool mounted_ = true;
};

// The notifier of a StateProvider: a state that anyone may set.
template <typename T>
class StateController final : public StateNotifier<T> {
public:
    using StateNotifier<T>::StateNotifier;
    using StateNotifier<T>::setState;
    template <typename Fn>
    void update(Fn &&fn) {
        setState(fn(this->state()));
    }
};

}  // namespace state
