/*
 * Empties a layout, nested ones included, taking the widgets off their parent at once and leaving
 * their deletion to the event loop.
 */
#include "core/widgets/layout_clear.h"

#include <QLayout>
#include <QWidget>

void clearLayout(QLayout *layout) {
    if (!layout) return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            dropWidget(widget);
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

void dropWidget(QWidget *widget) {
    if (!widget) return;
    widget->hide();
    widget->setParent(nullptr);
    // Deferred, so a widget can be dropped from its own signal handler.
    widget->deleteLater();
}
