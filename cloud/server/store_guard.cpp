/*
 * Decides whether the store may be opened, so that a lost or emptied one is not quietly replaced
 * by an empty one. openGuarded reads the marker in the data folder, checks the SQLite file, calls
 * the given open function, compares the opened store's last version with the marker, then rewrites
 * the marker. The file check has to come before the open, since opening a SQLite database can
 * create the very file the check looks for.
 */
#include "cloud/server/store_guard.h"

#include "cloud/engine/sqlite_check.h"
#include "core/utils/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace cloud::server {

namespace {

const QString kNewStoreHint = QStringLiteral(
    "restore it from a copy, or start once with --new-store (or ZERBANO_CLOUD_NEW_STORE=1) to begin an empty "
    "store");

struct Marker {
    bool present = false;
    qint64 version = 0;
};

QString markerPath(const QString &dataDir) {
    return QDir(dataDir).filePath(QLatin1String(kStoreMarker));
}

Marker readMarker(const QString &dataDir) {
    QFile file(markerPath(dataDir));
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly))
        throw StoreRefused(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
    // An unreadable marker still says that a store existed.
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    // A marker that does not parse yields version 0: it still counts as present when the file is
    // missing, but the version comparison in openGuarded is skipped.
    return Marker{true, o.value(QStringLiteral("version")).toInteger()};
}

void writeMarker(const QString &dataDir, qint64 version) {
    QDir().mkpath(dataDir);
    QSaveFile file(markerPath(dataDir));
    const QJsonObject o{{QStringLiteral("version"), version},
                        {QStringLiteral("seenAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    // QSaveFile replaces the old marker only on commit, so a failed write leaves the previous one
    // in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(o).toJson()) < 0 || !file.commit())
        throw StoreRefused(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

void checkFile(const StorePlace &place, const Marker &marker) {
    const QFileInfo info(place.sqliteFile);
    const bool missing = !info.exists();
    const bool empty = info.exists() && info.size() == 0;
    // A file with content passes even with newStore set, so asking for a new store does not set
    // existing data aside.
    if (!missing && !empty) return;
    if (!place.newStore) {
        if (empty)
            throw StoreRefused(
                QStringLiteral("the store %1 is an empty file; %2").arg(place.sqliteFile, kNewStoreHint));
        if (marker.present)
            throw StoreRefused(QStringLiteral("the store %1 is missing, though the data folder %2 had one; %3")
                                   .arg(place.sqliteFile, place.dataDir, kNewStoreHint));
        return;  // the first start of this data folder
    }
    // Here the file is either absent or zero bytes; a journal left on its own also counts, because
    // SQLite would look for it beside the new file.
    if (QFileInfo::exists(place.sqliteFile) || QFileInfo::exists(place.sqliteFile + QStringLiteral("-wal"))) {
        try {
            const QString kept = engine::setAside(place.sqliteFile, QStringLiteral("set-aside"));
            logLine(QStringLiteral("[cloud-server] the old store file %1 is kept as %2").arg(place.sqliteFile, kept));
        } catch (const Error &e) {
            throw StoreRefused(e.message());
        }
    }
    logLine(QStringLiteral("[cloud-server] beginning a new, empty store at %1").arg(place.sqliteFile));
}

}  // namespace

bool newStoreAsked(const QProcessEnvironment &env) {
    const QString value = env.value(QStringLiteral("ZERBANO_CLOUD_NEW_STORE"));
    return !value.isEmpty() && value != QLatin1String("0");
}

std::unique_ptr<engine::Storage> openGuarded(const StorePlace &place,
                                             const std::function<std::unique_ptr<engine::Storage>()> &open) {
    const Marker marker = readMarker(place.dataDir);
    // A store that is not a file has only the version comparison below to guard it.
    if (!place.sqliteFile.isEmpty()) checkFile(place, marker);
    std::unique_ptr<engine::Storage> storage;
    try {
        storage = open();
    } catch (const engine::DamagedStoreError &e) {
        throw StoreRefused(
            QStringLiteral("%1; the server will not serve part of it. Restore it from a copy").arg(e.message()));
    }
    // A marker at 120 with a store at 0 is refused; a marker at 0 is no sign of lost commits, so
    // it passes.
    if (marker.version > 0 && storage->lastVersion() == 0 && !place.newStore)
        throw StoreRefused(QStringLiteral("the store holds no commit, though the data folder %1 saw it at version "
                                          "%2; %3")
                               .arg(place.dataDir)
                               .arg(marker.version)
                               .arg(kNewStoreHint));
    // Reached only after the checks, so a refused start leaves the earlier record for the next one
    // to compare against.
    writeMarker(place.dataDir, storage->lastVersion());
    return storage;
}

}  // namespace cloud::server
