#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QString>

#include <cstdint>

namespace features::kitchen {

// A snack bar over the window of `from` for `durationMs`.
void showKitchenMessage(QWidget *from, const QString &text, int64_t durationMs);

}  // namespace features::kitchen
