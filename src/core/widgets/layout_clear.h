#pragma once

#include "core/widgets/widgets_fwd.h"

// Empties `layout` for a rebuild: its widgets, also those of nested rows and columns, are
// hidden at once and deleted later; a nested layout's own widgets would otherwise linger over
// the new ones.
void clearLayout(QLayout *layout);

// Lets one widget of a screen go: hidden and off its parent at once (a search for named controls
// no longer finds it, its layout lets it go), deleted later (it may be the one whose signal runs).
void dropWidget(QWidget *widget);
