#pragma once

#include "core/utils/result.h"
#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>

#include <cstdint>

namespace features::floor {

// Awaits a table or zone write on behalf of `form` (see widgets::bound); a refusal shows as a red
// snack bar for `snackMs`. Answers the write's outcome.
QCoro::Task<utils::Result<>> floorWrite(QWidget *form, QCoro::Task<utils::Result<>> write, int64_t snackMs);

}  // namespace features::floor
