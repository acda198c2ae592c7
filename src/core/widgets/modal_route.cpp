#include "core/widgets/modal_route.h"

#include "core/theme/app_colors.h"

#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

ModalRoute::ModalRoute(bool dismissible, QWidget *parent)
    : Route(parent), surface_(new QFrame(this)), dismissible_(dismissible) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ModalRoute::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), AppColors::scrim());
}

void ModalRoute::mousePressEvent(QMouseEvent *event) {
    // The scrim takes every click so nothing under it is reached.
    event->accept();
    if (dismissible_ && !surface_->geometry().contains(event->position().toPoint())) close();
}

void ModalRoute::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        if (dismissible_) close();
        event->accept();
        return;
    }
    Route::keyPressEvent(event);
}

void ModalRoute::resizeEvent(QResizeEvent *event) {
    Route::resizeEvent(event);
    placeSurface();
}

bool ModalRoute::event(QEvent *event) {
    // The surface's content grew or shrank (a line shown once a look-up answered): give it the
    // room it now needs, else its fields and buttons are squeezed to slivers.
    if (event->type() == QEvent::LayoutRequest && isVisible()) placeSurface();
    return Route::event(event);
}
