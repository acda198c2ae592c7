#pragma once

// Opens a sheet or dialog through its show function and keeps the answer the opener gets, so a
// headless test can drive the controls and then read what came back.

#include "core/utils/async.h"
#include "support/screen_harness.h"

#include <QCoroTask>

#include <memory>

namespace testing_support {

template <typename T>
struct SheetAnswer {
    bool done = false;
    T value{};
};

namespace detail {
template <typename T>
QCoro::Task<> keepAnswer(QCoro::Task<T> task, std::shared_ptr<SheetAnswer<T>> answer) {
    answer->value = co_await std::move(task);
    answer->done = true;
}
inline QCoro::Task<> keepAnswer(QCoro::Task<> task, std::shared_ptr<SheetAnswer<bool>> answer) {
    co_await std::move(task);
    answer->done = answer->value = true;
}
}  // namespace detail

// A show function without an answer reports `done` (and true) once it has closed.
inline std::shared_ptr<SheetAnswer<bool>> openSheet(QCoro::Task<> task) {
    auto answer = std::make_shared<SheetAnswer<bool>>();
    async::fireAndForget(detail::keepAnswer(std::move(task), answer), QStringLiteral("test"));
    ScreenHarness::settle();
    return answer;
}
template <typename T>
std::shared_ptr<SheetAnswer<T>> openSheet(QCoro::Task<T> task) {
    auto answer = std::make_shared<SheetAnswer<T>>();
    async::fireAndForget(detail::keepAnswer(std::move(task), answer), QStringLiteral("test"));
    ScreenHarness::settle();
    return answer;
}

}  // namespace testing_support
