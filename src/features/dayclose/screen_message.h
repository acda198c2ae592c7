#pragma once

#include "core/widgets/widgets_fwd.h"

class QString;

namespace features::dayclose {

// A snack bar over the window of `from`, only while `from` is still shown.
void showScreenMessage(QWidget *from, const QString &text);

}  // namespace features::dayclose
