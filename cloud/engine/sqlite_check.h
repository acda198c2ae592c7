#pragma once

#include "cloud/value/error.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// What the SQLite files of the cloud (the engine's store, a device's cache) share: telling a
// damaged file from one that cannot be used for another reason.
namespace cloud::engine {

// A store file that is not whole: a failed integrity check, or not a database at all.
class DamagedStoreError : public Error {
public:
    explicit DamagedStoreError(const QString &message) : Error(ErrorCode::Internal, message) {}
};

// SQLite's own codes for a damaged file and for a file that is no database.
bool isDamage(const QSqlError &e);

// How deep a check at opening goes: SQLite's quick check reads every page but misses a changed
// row whose page is still well formed and an index that no longer agrees with its table; the
// full check also compares every index with its rows (slower: a server's store, not a device's cache).
enum class IntegrityCheck { Quick, Full };

// Runs SQLite's check over every page of `db` (opened from `filePath`): a damaged page would
// otherwise only show as rows missing from an answer. DamagedStoreError when it is damaged,
// cloud::Error (internal) when the check cannot run.
void checkIntegrity(QSqlDatabase &db, const QString &filePath, IntegrityCheck depth = IntegrityCheck::Quick);

// Renames a SQLite file and its journal ("-wal", "-shm") aside, to keptCopyPath(file, label)
// plus the journal's suffix, so nothing of it is lost or replayed into a new file. Returns where
// the file went; cloud::Error (internal) when a rename fails.
QString setAside(const QString &file, const QString &label);

// DamagedStoreError naming the file.
[[noreturn]] void failDamaged(const QString &filePath, const QString &why);

}  // namespace cloud::engine
