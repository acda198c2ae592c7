#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QString>

namespace features::cashier {

// The head of the add-item dialogs: the category emoji, the item name on one line (cut with an
// ellipsis) and a small grey line under it.
QWidget *pickerHeader(const QString &emoji, const QString &name, const QString &subtitle, int width);
// Their frameless scrolling list of choices, at least `width` wide and `minHeight` high.
QWidget *pickerList(QWidget *list, int width, int minHeight);

}  // namespace features::cashier
