/*
 * Chooses the folder the box store works in and, when needed, first copies the box files there
 * from Documents. init drives it: without a local data folder it uses Documents; otherwise it
 * looks for a marker in the data folder, then for one in Documents, and copies only if neither
 * exists. The copy runs on a worker thread under a time limit, and a negative count sends the
 * store back to Documents. The data folder's marker is written after the copy has succeeded, so a
 * failed copy is tried again at the next start. Each return of init comes after a setFolder with
 * the same path.
 */
#include "core/database/box_storage.h"

#include "core/utils/async.h"
#include "core/utils/date_time.h"
#include "core/utils/log.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <unistd.h>
#include <stdexcept>

namespace {

void log(const QString &text) {
    logLine(QStringLiteral("[BoxStorage] ") + text);
}

QString native(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// Puts a file's bytes on the disk, so a marker never stands for a copy still in the cache.
bool syncFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && ::fsync(f.handle()) == 0;
}

// Replaces the file's contents and throws if any step fails. flush has to come before fsync: it
// hands QFile's own buffer to the system, and fsync reaches only what the system already has.
void writeFile(const QString &path, const QString &text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text.toUtf8()) < 0 || !f.flush() ||
        ::fsync(f.handle()) != 0) {
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(native(path), f.errorString()).toStdString());
    }
}

// Takes the future by value, so the coroutine frame keeps its own handle while it is suspended.
QCoro::Task<int> awaitCopy(QFuture<int> copy) {
    co_return co_await copy;
}

// The copy on a worker thread, waited for at most 30 seconds (-1 after that).
QCoro::Task<int> copyWithin(const BoxStorage::Copier &copier, const QString &documents, const QString &data) {
    // The worker may still be running when the wait ends, so it holds its own copies of the copier
    // and both paths instead of references. Exceptions become -1 here, which lets init treat a
    // failure and a timeout alike.
    QFuture<int> copy = QtConcurrent::run([copier, documents, data] {
        try {
            return copier(documents, data);
        } catch (const std::exception &e) {
            log(QStringLiteral("copy failed: %1").arg(QString::fromUtf8(e.what())));
            return -1;
        }
    });
    const std::optional<int> count = co_await async::withTimeout(awaitCopy(copy), BoxStorage::kCopyTimeoutMs);
    co_return count.value_or(-1);
}

}  // namespace

BoxStorage::Places BoxStorage::systemPlaces() {
    return Places{qEnvironmentVariable("LOCALAPPDATA"),
                  QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), &BoxStorage::copyBoxFiles};
}

// init rules out an empty localAppData before calling this, as the result would otherwise be a
// path at the root of the drive.
QString BoxStorage::dataFolderFor(const QString &localAppData) {
    return QDir::cleanPath(localAppData + QStringLiteral("/Zerbano/data"));
}

// Returns the number of files copied, or -1 after a failure. 0 is a success too: with no Documents
// folder there is nothing to copy, and init goes on to write its marker.
int BoxStorage::copyBoxFiles(const QString &documents, const QString &dataFolder) {
    const QDir from(documents);
    if (documents.isEmpty() || !from.exists()) return 0;
    QStringList copied;
    try {
        const QFileInfoList entries = from.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo &entry : entries) {
            const QString name = entry.fileName();
            if (!name.endsWith(box::BoxFile::kExtension) && !name.endsWith(box::BoxFile::kCompactionExtension))
                continue;
            const QString target = QDir(dataFolder).filePath(name);
            // QFile::copy does not overwrite, so a target left by an earlier attempt has to go
            // first.
            if (QFileInfo::exists(target) && !QFile::remove(target)) {
                throw std::runtime_error(QStringLiteral("cannot replace %1").arg(native(target)).toStdString());
            }
            QFile source(entry.filePath());
            if (!source.copy(target)) {
                throw std::runtime_error(QStringLiteral("cannot copy %1 to %2: %3")
                                             .arg(native(entry.filePath()), native(target), source.errorString())
                                             .toStdString());
            }
            // Listed before the sync, so a copy that cannot be flushed is also removed by the
            // cleanup.
            copied << target;
            if (!syncFile(target)) {
                throw std::runtime_error(QStringLiteral("cannot flush %1").arg(native(target)).toStdString());
            }
        }
    } catch (const std::exception &e) {
        log(QStringLiteral("copy failed: %1").arg(QString::fromUtf8(e.what())));
        // Only targets are removed; the files in Documents stay as they were for the store to use.
        // If the third file fails to copy, the first two copies are deleted and the result is -1.
        for (const QString &file : copied) QFile::remove(file);
        return -1;
    }
    return int(copied.size());
}

QCoro::Task<QString> BoxStorage::init(box::BoxStore &store, Places places) {
    if (places.localAppData.isEmpty()) {
        store.setFolder(places.documents);
        co_return places.documents;
    }
    const QString data = dataFolderFor(places.localAppData);
    try {
        if (!QDir().mkpath(data)) {
            throw std::runtime_error(QStringLiteral("cannot create %1").arg(native(data)).toStdString());
        }
        const QString migrated = QDir(data).filePath(kMigratedMarker);
        if (!QFileInfo::exists(migrated)) {
            const QString moved =
                places.documents.isEmpty() ? QString() : QDir(places.documents).filePath(kMovedMarker);
            // With the marker in Documents present, nothing is copied: the data folder gets its
            // own marker and is used as it stands.
            if (!moved.isEmpty() && QFileInfo::exists(moved)) {
                writeFile(migrated, DateTime::now().toIso8601String());
                store.setFolder(data);
                co_return data;
            }
            const int count = co_await copyWithin(places.copy, places.documents, data);
            if (count < 0) {
                store.setFolder(places.documents);
                log(QStringLiteral("migration failed — staying in Documents"));
                co_return places.documents;
            }
            // If this write throws, the outer catch takes over and the store falls back to
            // Documents.
            writeFile(migrated, DateTime::now().toIso8601String());
            try {
                if (!moved.isEmpty()) writeFile(moved, data);
            } catch (const std::exception &) {
                // The marker only saves a later start a copy; ".migrated" already decides.
                log(QStringLiteral("copy marker not written: %1").arg(describeError(std::current_exception())));
            }
            log(QStringLiteral("migrated %1 box file(s) from %2 to %3")
                    .arg(count)
                    .arg(native(places.documents), native(data)));
        }
        store.setFolder(data);
        log(QStringLiteral("boxes at %1 (off OneDrive)").arg(native(data)));
        co_return data;
    } catch (const std::exception &e) {
        log(QStringLiteral("init failed (%1) — falling back").arg(QString::fromUtf8(e.what())));
    }
    // Reached only through the catch above, since the try block otherwise ends in a co_return; a
    // data folder that cannot be created leads here.
    store.setFolder(places.documents);
    co_return places.documents;
}
