#pragma once

#include "core/widgets/widgets_fwd.h"

// Makes a label's text bold or regular. The theme's text-style rule sets the weight of a styled
// label, so a font change alone does not show: this adds a rule of the label's own.
void setBold(QLabel *label, bool bold = true);
