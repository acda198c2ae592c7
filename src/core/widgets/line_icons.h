#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QColor>
#include <QIcon>

// Small line icons drawn in code, for the few places that need one beside a title or on a button.
enum class LineIcon {
    shield, systemUpdate, download, chat, send, openInNew, supportAgent, phone, email, globe,
    helpOutline, playCircle, close, upload, edit, deleteOutline, sparkle, checkCircle, videocamOff
};

QIcon lineIcon(LineIcon kind, const QColor &colour, int size);

// A dialog's heading: the icon (24) and the title beside it, the title label named `objectName`.
QWidget *iconTitle(LineIcon kind, const QColor &colour, const QString &title, const QString &objectName);
