/*
 * Measures the top-level window, so a narrow widget in a wide window still counts as tablet; null
 * gives false.
 */
#include "core/widgets/responsive_layout.h"

#include <QWidget>

bool ResponsiveLayout::isTablet(const QWidget *widget) {
    return widget && isTabletWidth(widget->window()->width());
}
