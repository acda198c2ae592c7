/*
 * Decides whether one more self-restart fits the budget: it reads the times of earlier grants,
 * keeps those younger than an hour and, when there is room, adds the new one. The list lives in
 * the file alone, so the count carries over from one process to the next, and the answer is true
 * only once the new list is committed.
 */
#include "core/logfile/restart_budget.h"

#include "core/utils/date_time.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace restart_budget {

namespace {

constexpr int64_t kHourMicros = 3'600'000'000;

}  // namespace

bool take(const QString &folder, int64_t nowMicros) {
    try {
        const QString path = QDir(folder).filePath(QString::fromLatin1(kFileName));
        QStringList kept;
        QFile existing(path);
        if (existing.exists()) {
            if (!existing.open(QIODevice::ReadOnly)) return false;
            const QStringList lines = QString::fromUtf8(existing.readAll()).split(QLatin1Char('\n'));
            for (const QString &line : lines) {
                const auto time = DateTime::tryParse(line.trimmed());
                // A time ahead of nowMicros gives a negative difference and so counts; one exactly
                // an hour old no longer does.
                if (time && nowMicros - time->microsecondsSinceEpoch() < kHourMicros)
                    kept.append(time->toLocal().toIso8601String());
            }
        }
        if (kept.size() >= kRestartsPerHour) return false;
        kept.append(DateTime::fromMicrosecondsSinceEpoch(nowMicros).toIso8601String());
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly)) return false;
        out.write(kept.join(QLatin1Char('\n')).toUtf8());
        return out.commit();
    } catch (...) {
        return false;
    }
}

}  // namespace restart_budget
