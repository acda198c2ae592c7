#pragma once

#include <QColor>

// The neutral colours the report PDFs share (the expenses and sales reports, the stock request list): the
// text, its quieter greys, the rules and the shade of every other row. Each report adds its accent.
namespace pdf::report_colours {

inline const QColor ink(0x11, 0x18, 0x27);
inline const QColor grey(0x6B, 0x72, 0x80);
inline const QColor lightGrey(0x9C, 0xA3, 0xAF);
inline const QColor rule(0xE5, 0xE7, 0xEB);
inline const QColor shade(0xF9, 0xFA, 0xFB);

}  // namespace pdf::report_colours
