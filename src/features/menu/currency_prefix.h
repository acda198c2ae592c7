#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QString>

namespace features::menu {

// Shows the region's currency symbol in front of an amount field's text.
void addCurrencyPrefix(QLineEdit *field, const QString &symbol);

}  // namespace features::menu
