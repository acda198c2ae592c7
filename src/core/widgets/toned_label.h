#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QString>

struct TextStyle;

// A styled label on one line in a tone of the theme ("secondary", "muted", ...) when given.
QLabel *tonedLabel(const QString &text, const TextStyle &style, const QString &tone = {});
