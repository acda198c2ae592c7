#pragma once

#include "core/utils/log_category.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// What a service edge hands back instead of throwing across an await: a value, or a failure
// with the short message the user reads and the cause the log keeps. The edge catches, logs
// the cause with its tag and returns the failure; a screen shows `message` and nothing else.
//
//   QCoro::Task<utils::Result<Bill>> settle(...) {
//       try {
//           co_return co_await repository.settle(...);
//       } catch (...) {
//           auto failure = utils::failureOf(QStringLiteral("Could not settle the bill."));
//           cashierLog(QStringLiteral("settle failed: %1").arg(failure.cause));
//           co_return failure;
//       }
//   }
namespace utils {

struct Failure {
    QString message;  // for the user: short, in the screen's wording
    QString cause;    // for the log: what went wrong underneath (never shown, never secret)
    bool operator==(const Failure &) const = default;
};

template <typename T = void>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Failure failure) : state_(std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only on success.
    const T &value() const & { return std::get<0>(state_); }
    T &value() & { return std::get<0>(state_); }
    T &&value() && { return std::get<0>(std::move(state_)); }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

    // Only on failure.
    const Failure &failure() const { return std::get<1>(state_); }
    // The user's message; empty on success.
    QString message() const { return ok() ? QString() : failure().message; }

private:
    std::variant<T, Failure> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_; }
    explicit operator bool() const { return ok(); }
    const Failure &failure() const { return *failure_; }
    QString message() const { return failure_ ? failure_->message : QString(); }

private:
    std::optional<Failure> failure_;
};

// The text of the exception being handled, for a failure's cause ("unknown error" for a
// non-standard one). Call only inside a catch block.
inline QString currentCause() {
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Inside a catch block: the failure with `message` for the user and the caught error as cause.
inline Failure failureOf(QString message) {
    return Failure{std::move(message), currentCause()};
}

// The one text of a caught error for a log line or a failure's cause.
inline QString errorText(const std::exception_ptr &error) { return describeError(error); }
inline QString errorText(const std::exception &error) { return QString::fromUtf8(error.what()); }

// A service edge around work that throws: the work's value, or the failure with `message` for the
// user; the cause is logged once, here, with the area's tag ("<what> failed: <cause>").
//   co_return co_await utils::attempt(repository.save(bill), QStringLiteral("Could not save the bill."),
//                                     cashierLog, QStringLiteral("save bill"));
template <typename T>
QCoro::Task<Result<T>> attempt(QCoro::Task<T> work, QString message, const LogCategory &log, QString what) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(work);
            co_return Result<T>();
        } else {
            co_return Result<T>(co_await std::move(work));
        }
    } catch (...) {
        auto failure = failureOf(std::move(message));
        log(what + QStringLiteral(" failed: ") + failure.cause);
        co_return failure;
    }
}

// A service edge around a call below it that answers yes or no and logs its own failure (the
// cloud gateway's): nothing on yes, else the failure with `message` for the user ("<what>
// skipped or failed" as cause).
//   co_return co_await utils::doneOr(FirebaseService::syncFromCloud(), QStringLiteral("Could not sync from the cloud."),
//                                    QStringLiteral("syncFromCloud"));
inline QCoro::Task<Result<>> doneOr(QCoro::Task<bool> call, QString message, QString what) {
    const bool done = co_await std::move(call);
    if (done) co_return Result<>();
    co_return Failure{std::move(message), what + QStringLiteral(" skipped or failed")};
}

}  // namespace utils

// Short-circuits inside a coroutine that returns QCoro::Task<utils::Result<U>>: a failed result
// ends the coroutine with its failure; a good one goes on (with its value bound, for TRY).
//   UTILS_CO_TRY(const Bill bill, co_await bills.load(id));
//   UTILS_CO_CHECK(co_await bills.save(bill));
#define UTILS_CO_JOIN2(a, b) a##b
#define UTILS_CO_JOIN(a, b) UTILS_CO_JOIN2(a, b)
#define UTILS_CO_TRY(declaration, awaited)                                                   \
    auto UTILS_CO_JOIN(coTryResult_, __LINE__) = (awaited);                                  \
    if (!UTILS_CO_JOIN(coTryResult_, __LINE__)) co_return UTILS_CO_JOIN(coTryResult_, __LINE__).failure(); \
    declaration = std::move(UTILS_CO_JOIN(coTryResult_, __LINE__)).value()
#define UTILS_CO_CHECK(awaited)                                  \
    do {                                                         \
        auto coCheckResult = (awaited);                          \
        if (!coCheckResult) co_return coCheckResult.failure();   \
    } while (false)
