#pragma once

#include "core/widgets/widgets_fwd.h"

// Small pieces the kitchen live sheet and the edit order sheet share.

class QString;
struct TextStyle;

namespace features::cashier {

// A label of outside text (names, notes), never read as rich text.
QLabel *plainLabel(const QString &text, const TextStyle &style);

}  // namespace features::cashier
