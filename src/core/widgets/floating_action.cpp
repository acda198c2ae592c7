/*
 * Keeps a button at its size hint near the host's bottom-right corner by filtering the host's
 * events and placing it again on each resize, show or layout request.
 */
#include "core/widgets/floating_action.h"

#include <QEvent>
#include <QWidget>

FloatingAction::FloatingAction(QWidget *host, QWidget *button) : QObject(host), host_(host), button_(button) {
    button_->setParent(host_);
    host_->installEventFilter(this);
    place();
}

bool FloatingAction::eventFilter(QObject *watched, QEvent *event) {
    if (watched == host_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest))
        place();
    return QObject::eventFilter(watched, event);
}

void FloatingAction::place() {
    const QSize size = button_->sizeHint();
    button_->resize(size);
    button_->move(host_->width() - size.width() - 16, host_->height() - size.height() - 16);
    // Siblings added since the last placing would otherwise cover the button.
    button_->raise();
}
