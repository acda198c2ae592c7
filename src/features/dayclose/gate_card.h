#pragma once

#include "core/widgets/widgets_fwd.h"

namespace features::dayclose {

// The gates' frame, laid into `owner`: one card at most 460 pixels wide, centred on a scrolling
// page. The card's layout is a column.
AppCard *gateCard(QWidget *owner);

}  // namespace features::dayclose
