#pragma once

#include "core/utils/log_category.h"

namespace features::assistant {

// The assistant's log: "[Assistant] ..." lines.
inline const utils::LogCategory assistantLog("zerbano.assistant", QStringLiteral("Assistant"));

}  // namespace features::assistant
