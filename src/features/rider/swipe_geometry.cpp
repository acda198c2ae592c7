/*
 * Turns a track width and a knob offset into drawing measures, a bounded drag and a confirm
 * decision, all based on one travel figure.
 */
#include "features/rider/swipe_geometry.h"

#include <algorithm>

namespace features::rider {

namespace {

double travelOf(double width) {
    // A width of 200 leaves 200 - 58 = 142 of travel; below 58 it is 0, never a negative bound.
    return std::max(0.0, width - (kKnob + 8));
}

}  // namespace

SwipeGeometry swipeGeometry(double width, double offset) {
    SwipeGeometry g;
    g.travel = travelOf(width);
    g.progress = g.travel <= 0 ? 0 : std::clamp(offset / g.travel, 0.0, 1.0);
    g.fillWidth = std::clamp(offset + kTrackHeight, kKnob, std::max(kKnob, width));
    g.fillOpacity = 0.16 + 0.24 * g.progress;
    g.labelOpacity = std::clamp(1 - 1.4 * g.progress, 0.0, 1.0);
    return g;
}

double draggedOffset(double width, double offset, double dx) {
    return std::clamp(offset + dx, 0.0, travelOf(width));
}

bool confirmsAt(double width, double offset) {
    const double travel = travelOf(width);
    return travel > 0 && offset >= kConfirmShare * travel;
}

}  // namespace features::rider
