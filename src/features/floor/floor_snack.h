#pragma once

#include <cstdint>

class QString;
class QWidget;

namespace features::floor {

// A snack bar in the window of `from` (nothing without one); red when `error`.
void floorSnack(QWidget *from, const QString &text, int64_t durationMs = 4'000, bool error = false);

}  // namespace features::floor
