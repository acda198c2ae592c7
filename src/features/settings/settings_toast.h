#pragma once

#include "core/widgets/widgets_fwd.h"

class QString;

namespace features::settings {

// The settings pages' toast: hides the snack bar showing now and shows `text` for 4 seconds,
// marked as a success or as a failure. Nothing happens when `from` has no window with a
// snack-bar host (a page drawn on its own).
void showToast(QWidget *from, const QString &text, bool success);
// A plain snack bar after the one showing (`durationMs` on screen).
void showSnack(QWidget *from, const QString &text, int durationMs = 4'000);

}  // namespace features::settings
