#pragma once

#include "core/widgets/widgets_fwd.h"

// Wide layouts from 768 logical pixels on (a width of exactly 768 is a tablet).
struct ResponsiveLayout {
    static constexpr double kTabletWidth = 768;
    static bool isTabletWidth(double width) { return width >= kTabletWidth; }
    // Whether the window holding `widget` is tablet-wide.
    static bool isTablet(const QWidget *widget);
};
