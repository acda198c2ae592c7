#pragma once

class QLayout;

// Empties `layout` for a rebuild: its widgets, also those of nested rows and columns, are
// hidden at once and deleted later; a nested layout's own widgets would otherwise linger over
// the new ones.
void clearLayout(QLayout *layout);
