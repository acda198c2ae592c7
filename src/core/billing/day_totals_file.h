#pragma once

// The day totals' own file beside the bills box, "<name>.daytotals", so a restart finds the days
// already added up: a header (a mark and the format version), then records, each with its
// length and CRC-32: a day's totals (with the keys of its bills), a day gone stale, the box
// cleared, and a cover that closes each write with the box's length and content digest after
// it. The file says what the days held as of its last whole cover; a file whose last cover names
// another length or digest than the box's is stale, and its days are built from the bills again.

#include "core/billing/day_totals.h"
#include "core/database/box/box_codec.h"
#include "core/database/box/record_file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace day_totals_file {

constexpr uint32_t kVersion = 2;

// "<folder>/<name>.daytotals" for "<folder>/<name>.box".
QString pathFor(const QString &boxPath);

// One day as filed, read only when asked for.
struct FiledDay {
    int64_t newestMicros = INT64_MIN;
    QString counterPrefix;  // the bill prefix its counters were told apart under
    QByteArray keys;    // the keys of its live and voided bills, as `keysOf` reads them
    QByteArray totals;  // its totals, as `totalsOf` reads them
    QByteArray lastSecond;  // the totals of its last second's bills, as `lastSecondOf` reads them
};

struct Contents : box::record_file::Cover {
    std::unordered_map<int64_t, FiledDay> days;  // by local midnight in µs
};

// The days as of the file's last whole cover; none when the file is missing, of another
// version, or damaged before its first cover. Never throws.
std::optional<Contents> read(const QString &path);
// A filed day's parts; a part that does not read throws box::ReadError.
QStringList keysOf(const FiledDay &day);
DayTotals totalsOf(const FiledDay &day);
DayTotals lastSecondOf(const FiledDay &day);

QByteArray header();
void appendDay(QByteArray &out, int64_t midnight, int64_t newestMicros, const QStringList &keys,
               const DayTotals &totals, const DayTotals &lastSecond);
// A day as it was read.
void appendFiled(QByteArray &out, int64_t midnight, const FiledDay &day);
void appendStale(QByteArray &out, int64_t midnight);
void appendClear(QByteArray &out);
void appendCover(QByteArray &out, uint64_t boxLength, uint32_t boxDigest);

}  // namespace day_totals_file
