#pragma once

#include "core/theme/icon.h"

#include <QString>

namespace features::expenses {

// The icon of an expense category by its exact name: a basket, people, a house, a bolt, a
// flame, a wrench, else the generic category mark. The reports' category breakdown uses it too.
Icon::Name expenseCategoryIcon(const QString &category);

}  // namespace features::expenses
