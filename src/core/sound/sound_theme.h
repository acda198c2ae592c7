#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A sound of the freedesktop sound theme by its name ("dialog-information"): the first file of
// it under a data folder's sounds/freedesktop/stereo/, as .oga, .ogg or .wav; none when the
// theme (Debian's sound-theme-freedesktop) is not there.
std::optional<QString> freedesktopSound(const QString &name, const QStringList &dataDirs);
// The data folders in the freedesktop order: $XDG_DATA_HOME (else ~/.local/share), then
// $XDG_DATA_DIRS (else /usr/local/share and /usr/share).
QStringList xdgDataDirs();
