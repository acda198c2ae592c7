#pragma once

#include "core/database/box/box_store.h"

#include <QCoroTask>
#include <QString>

#include <functional>

// Settles the folder of the box files: "Zerbano/data" under the local application data folder,
// copying an older installation's box files out of the documents folder once.
class BoxStorage {
public:
    // Copies the box files of `documents` into `dataFolder`: their count, or -1 on failure.
    using Copier = std::function<int(const QString &documents, const QString &dataFolder)>;

    struct Places {
        QString localAppData;  // the value of LOCALAPPDATA; empty when missing
        QString documents;     // the documents folder; empty when it cannot be found
        Copier copy = &BoxStorage::copyBoxFiles;
    };

    static constexpr const char *kMigratedMarker = ".migrated";
    static constexpr const char *kMovedMarker = ".zerbano-moved-to-localappdata";
    static constexpr int64_t kCopyTimeoutMs = 30'000;

    // The places of this device: the environment and the system's documents folder.
    static Places systemPlaces();
    // The data folder for a local application data folder.
    static QString dataFolderFor(const QString &localAppData);

    // Sets the box folder of `store`; completes with the folder chosen.
    static QCoro::Task<QString> init(box::BoxStore &store, Places places);

    static int copyBoxFiles(const QString &documents, const QString &dataFolder);
};
