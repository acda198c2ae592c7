#pragma once

#include "core/utils/result.h"

#include <QString>

#include <concepts>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>
#include <variant>

namespace state {

// The value of a future or stream provider: loading, data or error.
template <typename T>
class AsyncValue {
public:
    AsyncValue() = default;  // loading

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) {
        AsyncValue v;
        v.state_.template emplace<1>(std::move(value));
        return v;
    }
    static AsyncValue error(std::exception_ptr error) {
        AsyncValue v;
        v.state_.template emplace<2>(std::move(error));
        return v;
    }
    static AsyncValue error(const QString &message) {
        return error(std::make_exception_ptr(std::runtime_error(message.toStdString())));
    }

    bool isLoading() const { return state_.index() == 0; }
    bool hasValue() const { return state_.index() == 1; }
    bool hasError() const { return state_.index() == 2; }

    // The data; rethrows the error, and throws std::logic_error while loading.
    const T &value() const {
        if (hasError()) std::rethrow_exception(std::get<2>(state_));
        if (isLoading()) throw std::logic_error("value read while still loading");
        return std::get<1>(state_);
    }
    // The data, or nullptr while loading or failed.
    const T *valueOrNull() const { return std::get_if<1>(&state_); }
    T valueOr(T fallback) const { return hasValue() ? std::get<1>(state_) : std::move(fallback); }

    std::exception_ptr error() const { return hasError() ? std::get<2>(state_) : nullptr; }

    // A loading or error value that still shows the data it had before (a stream provider that
    // reloads or fails); data values ignore it.
    AsyncValue withPrevious(const T *previous) const {
        AsyncValue v = *this;
        if (!hasValue() && previous) v.previous_ = std::make_shared<const T>(*previous);
        return v;
    }
    // A loading value of a rebuild that started from an error: the error stays readable through
    // latestError() until data arrives (a retry of a failed stream).
    AsyncValue withPreviousError(std::exception_ptr previous) const {
        AsyncValue v = *this;
        if (isLoading() && previous) v.previousError_ = std::move(previous);
        return v;
    }
    // The error, else the error kept through a retry, else nullptr.
    std::exception_ptr latestError() const { return hasError() ? std::get<2>(state_) : previousError_; }

    // The data, else the data kept from before a reload or failure, else nullptr.
    const T *latestOrNull() const {
        if (const T *data = valueOrNull()) return data;
        return previous_.get();
    }
    QString errorText() const { return hasError() ? utils::errorText(std::get<2>(state_)) : QString(); }

    // Calls the one callback that matches: onData(const T &), onError(std::exception_ptr) or onLoading().
    template <typename D, typename E, typename L>
    auto when(D &&onData, E &&onError, L &&onLoading) const {
        if (hasValue()) return onData(std::get<1>(state_));
        if (hasError()) return onError(std::get<2>(state_));
        return onLoading();
    }

    bool operator==(const AsyncValue &other) const requires std::equality_comparable<T> {
        return state_ == other.state_;
    }

private:
    std::variant<std::monostate, T, std::exception_ptr> state_;
    std::shared_ptr<const T> previous_;  // not part of equality: the state is
    std::exception_ptr previousError_;   // likewise
};

}  // namespace state
