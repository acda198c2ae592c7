#pragma once

#include "core/printer/esc_pos_builder.h"

#include <QCoroTask>
#include <QImage>
#include <QString>

// Right-to-left names (Arabic) printed as small pictures inside text tickets, and the
// memo that keeps each finished strip for the rest of the run.
namespace rtl_strip {

constexpr int kMemoLimit = 400;

// One line of right-to-left text at `size`, cut with ".." at width - 24 dots; the strip is
// the text's width + 16 rounded up to a multiple of 8 (never wider than `width`) and its
// height + 6. Equal requests reuse the memo.
QCoro::Task<QImage> strip(const QString &text, int width, double size, bool bold = false);

// The strip as a bit image, centred or right-aligned.
void emitStrip(EscPosBuilder &builder, const QImage &image, bool alignRight = false);

int memoSize();
void clearMemo();

}  // namespace rtl_strip
