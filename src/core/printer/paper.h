#pragma once

// The two thermal paper rolls: 58 mm (32 columns, 384 dots) and 80 mm (48 columns, 576 dots).
// A paper width setting of 58 means 58 mm; every other value means 80 mm.
inline bool isNarrowPaper(int paperWidthMm) {
    return paperWidthMm == 58;
}
inline int columnsForPaper(int paperWidthMm) {
    return isNarrowPaper(paperWidthMm) ? 32 : 48;
}
inline int dotsForPaper(int paperWidthMm) {
    return isNarrowPaper(paperWidthMm) ? 384 : 576;
}
