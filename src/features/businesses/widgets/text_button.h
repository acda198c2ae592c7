#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QString>

#include <functional>

namespace features::businesses {

// A text button (flat, in the accent colour): "Skip", "Retry", a close cross.
QPushButton *textButton(const QString &label, std::function<void()> action, QWidget *parent);
// A large emoji or glyph of `pixelSize`.
QLabel *glyphLabel(const QString &glyph, int pixelSize, QWidget *parent);

}  // namespace features::businesses
