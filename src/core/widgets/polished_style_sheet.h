#pragma once

#include "core/widgets/widgets_fwd.h"

class QString;

// Gives `widget` its own style sheet when it is first polished, or at once when it already is.
// A sheet of its own set while the widget is still being put together makes its look and its
// children's be worked out again each time the widget moves into another parent.
void setStyleSheetWhenPolished(QWidget *widget, const QString &sheet);
