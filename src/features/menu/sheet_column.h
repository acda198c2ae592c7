#pragma once

#include "core/widgets/widgets_fwd.h"

namespace features::menu {

// The scrolling column of a menu sheet: fills `sheet`, and answers the layout its content goes in.
QVBoxLayout *sheetColumn(QWidget *sheet);

// Closes the sheet or dialog that holds `widget`.
void closeRouteOf(QWidget *widget);

}  // namespace features::menu
