#pragma once

#include "core/theme/icon.h"
#include "core/widgets/widgets_fwd.h"

#include <QColor>
#include <QString>

#include <functional>
#include <vector>

class BottomSheet;

namespace features::kitchen {

// One control of the phone's top bar that does not fit the bar: its icon, its words and its tap.
struct KitchenMoreEntry {
    QString name;
    Icon::Name icon;
    QString label;
    QColor colour;
    std::function<void()> action;
};

// The rest of the phone's top bar, a row per control on the kitchen's palette. A tap closes the
// sheet and runs the control's action.
BottomSheet *openKitchenMoreSheet(QWidget *from, const std::vector<KitchenMoreEntry> &entries);

}  // namespace features::kitchen
