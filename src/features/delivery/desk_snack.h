#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QString>

#include <cstdint>

namespace features::delivery {

// A snack bar of the delivery desk in the window of `below` (nothing without one), red when
// `error`.
void deskSnack(QWidget *below, const QString &text, int64_t durationMs = 4'000, bool error = false);

}  // namespace features::delivery
