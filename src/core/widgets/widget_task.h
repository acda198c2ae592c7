#pragma once

#include "core/utils/log.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

// Coroutines a widget starts are bound to that widget: a screen closed while it waits never
// receives the late answer, and no error of the work reaches the event loop.
//
//   widgets::start(this, QStringLiteral("settings"), [this]() -> QCoro::Task<> {
//       const auto saved = co_await widgets::bound(this, notifier_.save(form));
//       status_->setText(saved.message());   // only reached while this screen is open
//   });
//
//   widgets::whenDone(this, QStringLiteral("cashier"), service.loadBills(), [this](QList<Bill> bills) {
//       model_.setBills(std::move(bills));
//   });
namespace widgets {

// Raised by `bound` when its widget was destroyed during the await; `start` ends quietly on it.
struct WidgetGone : std::exception {
    const char *what() const noexcept override { return "the widget closed while it waited"; }
};

// Awaits `task` on behalf of `widget` and checks the widget afterwards: the value while the
// widget lives, WidgetGone once it is gone. Await every step of a widget's coroutine through it.
template <typename T>
QCoro::Task<T> bound(QObject *widget, QCoro::Task<T> task) {
    const QPointer<QObject> alive(widget);
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        if (!alive) throw WidgetGone();
    } else {
        T value = co_await std::move(task);
        if (!alive) throw WidgetGone();
        co_return value;
    }
}

// Runs `work` (a callable returning QCoro::Task<>) at once as a coroutine of `widget`. The
// callable is kept until the coroutine ends, so a lambda's captures stay valid across awaits.
// A WidgetGone ends it quietly; any other error is logged as "[<tag>] <error>".
template <typename Work>
void start(QObject *widget, QString tag, Work work) {
    if (!widget) return;
    [](QString tag, Work work) -> QCoro::Task<> {
        try {
            co_await work();
        } catch (const WidgetGone &) {
            co_return;  // the widget closed meanwhile: nobody to tell
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[%1] %2").arg(tag, QString::fromUtf8(e.what())));
        } catch (...) {
            logLine(QStringLiteral("[%1] unknown error").arg(tag));
        }
    }(std::move(tag), std::move(work));
}

// Awaits `task` for `widget` and hands its value to `onDone` only while the widget lives
// (QCoro::connect with the house's error logging).
template <typename T, typename OnDone>
void whenDone(QObject *widget, QString tag, QCoro::Task<T> task, OnDone onDone) {
    start(widget, std::move(tag),
          [widget, task = std::move(task), onDone = std::move(onDone)]() mutable -> QCoro::Task<> {
              if constexpr (std::is_void_v<T>) {
                  co_await bound(widget, std::move(task));
                  onDone();
              } else {
                  onDone(co_await bound(widget, std::move(task)));
              }
          });
}

}  // namespace widgets
