#pragma once

#include "core/widgets/widgets_fwd.h"

#include <initializer_list>

// A row of actions pushed to its end, in the order given: the footer of a dialog (cancel, then
// the answer) or a lone button at a card's right edge.
QHBoxLayout *actionRow(std::initializer_list<QWidget *> actions);
