#pragma once

#include <QByteArray>

#include <optional>

class QWidget;

// Draws `widget` without showing it, at `pixelRatio` device pixels per logical pixel, and
// encodes it as PNG. None (logged "Capture PNG failed: <why>") when it cannot be drawn.
std::optional<QByteArray> renderOffscreenPng(QWidget *widget, double pixelRatio);
