#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <coroutine>
#include <memory>

class Route;

// A stack of routes shown in the main window: the navigator's pages, or the dialogs and
// sheets drawn over them.
class RouteStack {
public:
    virtual ~RouteStack() = default;
    virtual bool isTop(const Route *route) const = 0;
    // Closes the top route.
    virtual void pop(QVariant result = {}) = 0;
    // Closes `route` wherever it is; routes above it stay.
    virtual void remove(Route *route, QVariant result = {}) = 0;
};

// The result a route ends with, awaited by whoever opened it: `co_await route->result()`.
// A route closed without an answer yields an invalid QVariant. The opener may be gone by then,
// so a screen checks that it still exists after the await:
//
//   QPointer<TableScreen> self(this);
//   const QVariant seat = co_await sheet->result();
//   if (!self) co_return;
class RouteResult {
public:
    struct State {
        bool done = false;
        QVariant value;
        std::coroutine_handle<> waiter;
    };
    explicit RouteResult(std::shared_ptr<State> state) : state_(std::move(state)) {}
    bool await_ready() const noexcept { return state_->done; }
    void await_suspend(std::coroutine_handle<> h) { state_->waiter = h; }
    QVariant await_resume() const { return state_->value; }

private:
    std::shared_ptr<State> state_;
};

// One entry of a RouteStack: a page, a dialog or a sheet.
class Route : public QWidget {
    Q_OBJECT
public:
    explicit Route(QWidget *parent = nullptr);
    ~Route() override;

    RouteStack *stack() const { return stack_; }
    void setStack(RouteStack *stack) { stack_ = stack; }
    // The route holding `widget`, or null.
    static Route *of(QWidget *widget);

    RouteResult result() const { return RouteResult(state_); }
    bool isFinished() const { return state_->done; }
    // Records the answer and wakes the waiter on the next turn of the event loop (never inside
    // the caller's own call), once.
    void finish(QVariant value);

    // Closes this route through its stack with `value` as its answer.
    void close(QVariant value = {});

signals:
    void finished();

private:
    RouteStack *stack_ = nullptr;
    std::shared_ptr<RouteResult::State> state_;
};
