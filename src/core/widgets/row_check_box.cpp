/*
 * Makes the whole widget rectangle clickable, where QCheckBox limits clicks to its indicator and
 * label.
 */
#include "core/widgets/row_check_box.h"

bool RowCheckBox::hitButton(const QPoint &pos) const {
    return rect().contains(pos);
}
