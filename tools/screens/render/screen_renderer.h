#pragma once

#include "tools/screens/registry/screen_registry.h"

#include <QSize>
#include <QString>
#include <QStringList>

namespace screens {

struct RenderOptions {
    QString outDir;
    QStringList regions{QStringLiteral("IN"), QStringLiteral("AE")};
    QList<QSize> sizes;     // empty: each entry's own
    QStringList onlyNames;  // empty: every entry
};

struct RenderResult {
    QStringList written;   // the pictures, <out>/<IN|AE>/<size>/<name>.png
    QStringList failures;  // "<picture>: <why>" for a picture not written or a Qt warning on the way
    // "<region> <size> <entry> <breach>" for each layout breach not on the exceptions list
    // (layout_check.h); `excused` the same for those on it.
    QStringList breaches;
    QStringList excused;
};

// Draws every chosen entry for every region and size, each picture over a fresh fixture restaurant
// and a freshly staged application.
RenderResult renderAll(const Registry &registry, const RenderOptions &options);

}  // namespace screens
