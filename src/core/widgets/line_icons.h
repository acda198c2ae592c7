#pragma once

#include <QColor>
#include <QIcon>

// Small line icons drawn in code, for the few places that need one beside a title or on a button.
enum class LineIcon { shield, systemUpdate, download, chat, send };

QIcon lineIcon(LineIcon kind, const QColor &colour, int size);
