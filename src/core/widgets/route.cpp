/*
 * Ends a route with a single answer, which close sends through the stack, or straight to finish
 * when there is none. The answer lives in a state shared with RouteResult, so it can be read after
 * the widget is gone.
 */
#include "core/widgets/route.h"

#include <QCoreApplication>
#include <QMetaObject>

Route::Route(QWidget *parent) : QWidget(parent), state_(std::make_shared<RouteResult::State>()) {}

Route::~Route() {
    // A route deleted before it was answered still wakes its waiter, with an invalid value; after
    // an earlier finish this does nothing.
    finish({});
}

Route *Route::of(QWidget *widget) {
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *route = qobject_cast<Route *>(w)) return route;
    return nullptr;
}

void Route::finish(QVariant value) {
    if (state_->done) return;
    state_->done = true;
    state_->value = std::move(value);
    // The handle is taken out so that it is resumed once. The call is queued on the application
    // object, not on this route, whose deletion would cancel it.
    if (auto waiter = std::exchange(state_->waiter, {})) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
    emit finished();
}

void Route::close(QVariant value) {
    if (stack_)
        stack_->remove(this, std::move(value));
    else
        finish(std::move(value));
}
