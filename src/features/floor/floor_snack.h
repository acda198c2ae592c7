#pragma once

#include "core/utils/result.h"
#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>

#include <cstdint>

class QString;

namespace features::floor {

// A snack bar in the window of `from` (nothing without one); red when `error`.
void floorSnack(QWidget *from, const QString &text, int64_t durationMs = 4'000, bool error = false);

// Awaits a table or zone write on behalf of `form` (see widgets::bound); a refusal shows as a red
// snack bar for `snackMs`. Answers the write's outcome.
QCoro::Task<utils::Result<>> floorWrite(QWidget *form, QCoro::Task<utils::Result<>> write, int64_t snackMs);

}  // namespace features::floor
