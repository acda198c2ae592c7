#pragma once

#include "cloud/value/error.h"
#include "core/utils/async.h"

#include <QCoroTask>

#include <cstdint>
#include <utility>

namespace device {

// Waits for a cloud call at most `ms`; a call still unanswered then fails with deadline-exceeded
// (a write goes on in the cloud client's queue). Tasks are named before co_await throughout
// these areas: GCC 12 may destroy a temporary of a co_await expression twice.
template <typename T>
QCoro::Task<T> withinDeadline(QCoro::Task<T> call, int64_t ms) {
    auto bounded = async::withTimeout(std::move(call), ms);
    std::optional<T> answer = co_await bounded;
    if (!answer)
        throw cloud::Error(cloud::ErrorCode::DeadlineExceeded, QStringLiteral("no answer within %1 ms").arg(ms));
    co_return std::move(*answer);
}

inline QCoro::Task<> withinDeadline(QCoro::Task<> call, int64_t ms) {
    auto bounded = async::withTimeout(std::move(call), ms);
    const bool answered = co_await bounded;
    if (!answered)
        throw cloud::Error(cloud::ErrorCode::DeadlineExceeded, QStringLiteral("no answer within %1 ms").arg(ms));
}

}  // namespace device
