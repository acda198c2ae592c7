#pragma once

#include "core/database/box/box_file.h"
#include "core/widgets/widgets_fwd.h"

#include <QString>

#include <vector>

// The start-up warning when the settings or the bills box was cut back to its last whole frame
// at open: which box, how much was lost and where the file as it was is kept. Empty when
// neither was cut (the other boxes are only logged).
QString boxCutWarning(const std::vector<box::BoxCut> &cuts);

// Shows the warning as a small message over `parent` ("boxCutNotice", closed by
// "boxCutNotice.ok"); null, and nothing shown, when there is none. The message deletes itself
// when closed.
QWidget *showBoxCutNotice(QWidget *parent, const std::vector<box::BoxCut> &cuts);
