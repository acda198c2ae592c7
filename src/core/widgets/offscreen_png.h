#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QByteArray>

#include <optional>

// Draws `widget` without showing it, at `pixelRatio` device pixels per logical pixel, and
// encodes it as PNG. None (logged "Capture PNG failed: <why>") when it cannot be drawn.
std::optional<QByteArray> renderOffscreenPng(QWidget *widget, double pixelRatio);
