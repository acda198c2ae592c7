#pragma once

#include "cloud/value/error.h"
#include "core/utils/async.h"

#include <QCoroTask>

#include <cstdint>
#include <utility>

namespace device {

// Waits for a cloud call at most `ms`; a call still unanswered then fails with deadline-exceeded
// (a write goes on in the cloud client's queue).
template <typename T>
QCoro::Task<T> withinDeadline(QCoro::Task<T> call, int64_t ms) {
    std::optional<T> answer = co_await async::withTimeout(std::move(call), ms);
    if (!answer) throw cloud::Error(cloud::ErrorCode::DeadlineExceeded, QStringLiteral("no answer within %1 ms").arg(ms));
    co_return std::move(*answer);
}

inline QCoro::Task<> withinDeadline(QCoro::Task<> call, int64_t ms) {
    const bool answered = co_await async::withTimeout(std::move(call), ms);
    if (!answered) throw cloud::Error(cloud::ErrorCode::DeadlineExceeded, QStringLiteral("no answer within %1 ms").arg(ms));
}

}  // namespace device
