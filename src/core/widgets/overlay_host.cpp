/*
 * Keeps a stack of routes in a layer over a window, the last one on top. push adopts and shows a
 * route; pop and remove hide it, deliver its result and delete it later. The layer hides when the
 * stack is empty and follows the window's size through an event filter.
 */
#include "core/widgets/overlay_host.h"

#include <QEvent>

#include <algorithm>

OverlayHost::OverlayHost(QWidget *window) : QWidget(window) {
    setObjectName(QStringLiteral("overlayHost"));
    setAttribute(Qt::WA_NoSystemBackground);
    window->installEventFilter(this);
    follow();
    hide();
}

// Without this, deleting the children would run the handler from push on a list already destroyed.
OverlayHost::~OverlayHost() {
    // The routes go with the host's children, after its own members.
    for (Route *r : routes_) r->disconnect(this);
}

OverlayHost *OverlayHost::of(QWidget *widget) {
    if (!widget) return nullptr;
    QWidget *window = widget->window();
    // Searching direct children finds the host made earlier, so a window keeps one stack.
    if (auto *host = window->findChild<OverlayHost *>(QString(), Qt::FindDirectChildrenOnly)) return host;
    return new OverlayHost(window);
}

void OverlayHost::push(Route *route) {
    route->setParent(this);
    route->setStack(this);
    route->setGeometry(rect());
    routes_.push_back(route);
    // A route deleted without being removed leaves the stack too.
    connect(route, &QObject::destroyed, this, [this](QObject *gone) {
        std::erase_if(routes_, [gone](Route *r) { return static_cast<QObject *>(r) == gone; });
    });
    show();
    raise();
    route->show();
    route->raise();
    // A field that took the focus as it was shown keeps it.
    if (!route->focusWidget()) route->setFocus();
}

bool OverlayHost::isTop(const Route *route) const {
    return !routes_.empty() && routes_.back() == route;
}

void OverlayHost::pop(QVariant result) {
    if (!routes_.empty()) remove(routes_.back(), std::move(result));
}

void OverlayHost::remove(Route *route, QVariant result) {
    // A route no longer in the stack is ignored, so a second removal delivers no second result.
    auto it = std::find(routes_.begin(), routes_.end(), route);
    if (it == routes_.end()) return;
    // Taken out before finish, so code run by the result already sees the new stack.
    routes_.erase(it);
    route->hide();
    route->finish(std::move(result));
    // Deleted later because the removal may start in the route's own event handler.
    route->deleteLater();
    if (routes_.empty())
        hide();
    else
        routes_.back()->setFocus();
}

bool OverlayHost::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) follow();
    return QWidget::eventFilter(watched, event);
}

void OverlayHost::follow() {
    setGeometry(parentWidget()->rect());
    for (Route *r : routes_) r->setGeometry(rect());
}
