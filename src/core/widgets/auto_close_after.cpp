/*
 * Starts one countdown at the first show and closes the surrounding route when it runs out. timer_
 * is non-zero only while the countdown is pending, which tells the destructor whether to cancel
 * it.
 */
#include "core/widgets/auto_close_after.h"

#include "core/widgets/route.h"

#include <QPointer>
#include <QVBoxLayout>

AutoCloseAfter::AutoCloseAfter(int64_t durationMs, QWidget *content, QWidget *parent)
    : QWidget(parent), durationMs_(durationMs) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content) layout->addWidget(content);
}

AutoCloseAfter::~AutoCloseAfter() {
    if (timer_) Clock::instance().cancel(timer_);
}

void AutoCloseAfter::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Hiding and showing again neither restarts nor extends the countdown.
    if (started_) return;
    started_ = true;
    QPointer<AutoCloseAfter> self(this);
    timer_ = Clock::instance().schedule(durationMs_, [self] {
        if (self) self->fire();
    });
}

void AutoCloseAfter::fire() {
    // The timer is spent, so the destructor has nothing left to cancel.
    timer_ = 0;
    if (closed_) return;
    closed_ = true;
    Route *route = Route::of(this);
    if (!route || !route->stack() || route->isFinished()) return;
    if (route->stack()->isTop(route))
        route->stack()->pop();
    else
        route->stack()->remove(route);
}
