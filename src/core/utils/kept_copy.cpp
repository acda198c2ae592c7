/*
 * Builds an unused file name from the path, a label and the local time to the second.
 */
#include "core/utils/kept_copy.h"

#include "core/utils/date_time.h"

#include <QFileInfo>

QString keptCopyPath(const QString &path, const QString &label) {
    const DateTime now = DateTime::now();
    // No colons: the name must also be valid on Windows.
    const QString stamp = QString::asprintf("%04d-%02d-%02dT%02d-%02d-%02d", now.year(), now.month(), now.day(),
                                            now.hour(), now.minute(), now.second());
    const QString base = QStringLiteral("%1.%2-%3").arg(path, label, stamp);
    QString candidate = base;
    // Each try starts again from the base, so the names run base, base-2, base-3.
    for (int n = 2; QFileInfo::exists(candidate); ++n) candidate = QStringLiteral("%1-%2").arg(base).arg(n);
    return candidate;
}
