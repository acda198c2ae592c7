#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace state {

// A handle on something that delivers values; cancels when cancelled or destroyed.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription &&other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription &operator=(Subscription &&other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        if (auto fn = std::exchange(cancel_, {})) fn();
    }
    bool active() const { return bool(cancel_); }

private:
    std::function<void()> cancel_;
};

// A source of values over time. Each listen() opens a subscription of its own; values and errors
// arrive on the caller's thread until the subscription is cancelled.
template <typename T>
class Stream {
public:
    using OnData = std::function<void(const T &)>;
    using OnError = std::function<void(std::exception_ptr)>;
    using Subscribe = std::function<Subscription(OnData, OnError)>;

    explicit Stream(Subscribe subscribe) : subscribe_(std::move(subscribe)) {}

    [[nodiscard]] Subscription listen(OnData onData, OnError onError = {}) const {
        if (!onError) onError = [](std::exception_ptr) {};
        return subscribe_ ? subscribe_(std::move(onData), std::move(onError)) : Subscription();
    }

    // A stream that gives `value` once, at once, to each subscriber.
    static Stream value(T value) {
        return Stream([value = std::move(value)](OnData onData, OnError) {
            onData(value);
            return Subscription();
        });
    }
    // A stream that fails at once for each subscriber.
    static Stream error(std::exception_ptr error) {
        return Stream([error](OnData, OnError onError) {
            onError(error);
            return Subscription();
        });
    }

private:
    Subscribe subscribe_;
};

// A live source fed from outside (a cloud listener, a timer): every value added reaches the
// subscribers of that moment, in the order they subscribed.
template <typename T>
class StreamEmitter {
public:
    StreamEmitter() : core_(std::make_shared<Core>()) {}
    StreamEmitter(const StreamEmitter &) = delete;
    StreamEmitter &operator=(const StreamEmitter &) = delete;

    void add(const T &value) {
        deliver([&value](const Callbacks &c) { c.first(value); });
    }
    void addError(std::exception_ptr error) {
        deliver([&error](const Callbacks &c) { c.second(error); });
    }

    Stream<T> stream() const {
        std::weak_ptr<Core> weak = core_;
        return Stream<T>([weak](typename Stream<T>::OnData onData, typename Stream<T>::OnError onError) {
            auto core = weak.lock();
            if (!core) return Subscription();
            const uint64_t id = core->nextId++;
            core->subscribers.emplace(id, Callbacks{std::move(onData), std::move(onError)});
            return Subscription([weak, id] {
                if (auto c = weak.lock()) c->subscribers.erase(id);
            });
        });
    }

    std::size_t subscriberCount() const { return core_->subscribers.size(); }

private:
    using Callbacks = std::pair<typename Stream<T>::OnData, typename Stream<T>::OnError>;
    struct Core {
        uint64_t nextId = 1;
        std::map<uint64_t, Callbacks> subscribers;
    };

    // A subscriber may cancel itself or others while being called: walk a snapshot of the ids
    // and call a copy of each callback that is still subscribed.
    template <typename Fn>
    void deliver(Fn &&call) {
        auto core = core_;
        std::vector<uint64_t> ids;
        ids.reserve(core->subscribers.size());
        for (const auto &entry : core->subscribers) ids.push_back(entry.first);
        for (uint64_t id : ids) {
            auto it = core->subscribers.find(id);
            if (it == core->subscribers.end()) continue;
            Callbacks callbacks = it->second;
            call(callbacks);
        }
    }

    std::shared_ptr<Core> core_;
};

}  // namespace state
