#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QString>

namespace features::help {

// Fills `page` with its bar and a scrolling column; returns the column's layout.
QVBoxLayout *scrollingPage(QWidget *page, const QString &title, const QString &name);

}  // namespace features::help
