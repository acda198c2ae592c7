/*
 * Tells damaged SQLite files from other failures, runs SQLite's own check on an open database, and
 * renames a file with its journals out of the way.
 */
#include "cloud/engine/sqlite_check.h"

#include "core/utils/kept_copy.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace cloud::engine {

bool isDamage(const QSqlError &e) {
    // The low byte is the primary result code; extended codes add detail above it, so 267 (11 +
    // 256) still counts as corruption.
    const int code = e.nativeErrorCode().toInt() & 0xff;
    return code == 11 || code == 26;  // SQLITE_CORRUPT, SQLITE_NOTADB
}

void failDamaged(const QString &filePath, const QString &why) {
    throw DamagedStoreError(QStringLiteral("the store %1 is damaged: %2").arg(filePath, why));
}

QString setAside(const QString &file, const QString &label) {
    const QString kept = keptCopyPath(file, label);
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        // The journals exist only at times, so a missing one is passed over.
        if (!QFileInfo::exists(file + suffix)) continue;
        if (!QFile::rename(file + suffix, kept + suffix))
            throw Error(ErrorCode::Internal,
                        QStringLiteral("cannot set %1 aside as %2").arg(file + suffix, kept + suffix));
    }
    return kept;
}

void checkIntegrity(QSqlDatabase &db, const QString &filePath, IntegrityCheck depth) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QStringList problems;
    const QString pragma = depth == IntegrityCheck::Full ? QStringLiteral("PRAGMA integrity_check(5)")
                                                         : QStringLiteral("PRAGMA quick_check(5)");
    if (q.exec(pragma))
        while (q.next()) problems << q.value(0).toString();
    // Looked at after the loop, so it catches both a check that did not start and one that broke
    // off between rows.
    if (const QSqlError e = q.lastError(); e.isValid()) {
        if (isDamage(e)) failDamaged(filePath, e.text());
        throw Error(ErrorCode::Internal, QStringLiteral("integrity check of %1 failed: %2").arg(filePath, e.text()));
    }
    // A whole file gives the single row "ok"; anything else, even no row at all, is treated as
    // damage.
    if (problems != QStringList{QStringLiteral("ok")}) failDamaged(filePath, problems.join(QStringLiteral("; ")));
}

}  // namespace cloud::engine
