/*
 * Turns a widget's left-button events into taps, long presses and sideways drags. A press starts
 * the long-press timer, and then one outcome wins: moving past the slop makes it a drag and stops
 * the timer, the timer firing makes it a long press, and a release before either is a tap. Events
 * the filter returns true for do not reach the widget itself.
 */
#include "core/widgets/hand_tap.h"

#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

HandTap *HandTap::on(QWidget *widget, Handlers handlers) {
    // Deleting the old wrapper removes its filter and its pending timer, so a gesture is not
    // answered twice. Searching direct children leaves the wrappers of nested widgets alone.
    if (auto *old = widget->findChild<HandTap *>(QString(), Qt::FindDirectChildrenOnly)) delete old;
    return new HandTap(widget, std::move(handlers));
}

HandTap::HandTap(QWidget *widget, Handlers handlers) : QObject(widget), widget_(widget), handlers_(std::move(handlers)) {
    if (handlers_.onTap || handlers_.onLongPress)
        widget->setCursor(Qt::PointingHandCursor);
    else
        widget->unsetCursor();
    widget->installEventFilter(this);
}

HandTap::~HandTap() {
    cancelLongPress();
}

void HandTap::cancelLongPress() {
    if (longPress_) Clock::instance().cancel(longPress_);
    longPress_ = 0;
}

bool HandTap::eventFilter(QObject *watched, QEvent *event) {
    if (watched != widget_) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        pressed_ = true;
        dragging_ = false;
        longPressed_ = false;
        pressAt_ = mouse->position();
        lastX_ = pressAt_.x();
        if (handlers_.onLongPress) {
            // The timer may outlive the wrapper, hence the guarded pointer.
            QPointer<HandTap> self(this);
            longPress_ = Clock::instance().schedule(kLongPressMs, [self] {
                if (!self || !self->pressed_ || self->dragging_) return;
                self->longPress_ = 0;
                self->longPressed_ = true;
                self->handlers_.onLongPress();
            });
        }
        return bool(handlers_.onTap || handlers_.onLongPress || handlers_.onHorizontalDragStart);
    }
    case QEvent::MouseMove: {
        if (!pressed_) return false;
        const QPointF at = static_cast<QMouseEvent *>(event)->position();
        const bool wantsDrag = handlers_.onHorizontalDragStart || handlers_.onHorizontalDragUpdate;
        // Pressed at x 100, a move to 108 is still a press. A move to 109 starts the drag, and its
        // first update is 9, since `lastX_` begins at the press.
        if (!dragging_ && wantsDrag && std::abs(at.x() - pressAt_.x()) > kDragSlop) {
            dragging_ = true;
            cancelLongPress();
            if (handlers_.onHorizontalDragStart) handlers_.onHorizontalDragStart(pressAt_);
        }
        if (dragging_) {
            if (handlers_.onHorizontalDragUpdate) handlers_.onHorizontalDragUpdate(at.x() - lastX_);
            lastX_ = at.x();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!pressed_ || mouse->button() != Qt::LeftButton) return false;
        pressed_ = false;
        cancelLongPress();
        if (dragging_) {
            dragging_ = false;
            if (handlers_.onHorizontalDragEnd) handlers_.onHorizontalDragEnd();
            return true;
        }
        // A release outside the widget calls the tap off.
        if (!longPressed_ && handlers_.onTap && widget_->rect().contains(mouse->position().toPoint())) {
            handlers_.onTap();
            return true;
        }
        // Swallowed after a long press.
        return longPressed_;
    }
    default:
        return false;
    }
}
