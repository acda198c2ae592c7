#pragma once

// Where the swipe control's parts stand for a knob offset on a track of a given width.

namespace features::rider {

inline constexpr double kTrackHeight = 58;
inline constexpr double kKnob = 50;
inline constexpr double kConfirmShare = 0.85;

struct SwipeGeometry {
    double travel = 0;        // how far the knob can go
    double progress = 0;      // 0..1
    double fillWidth = 0;     // the coloured fill behind the knob
    double fillOpacity = 0;
    double labelOpacity = 1;
};

SwipeGeometry swipeGeometry(double width, double offset);
// The offset after a drag moved the knob by `dx`.
double draggedOffset(double width, double offset, double dx);
// The release confirms at 85 % of the travel or more.
bool confirmsAt(double width, double offset);

}  // namespace features::rider
