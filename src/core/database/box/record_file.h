#pragma once

// A file of our own beside a box (the bill index, the day totals): a mark and a format version,
// then records, each its length (these four bytes and the CRC included), a kind byte, its body
// and the CRC-32 of all before it. A reader takes the records up to the first damaged one.

#include "core/database/box/box_codec.h"
#include "core/utils/log.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace box::record_file {

// The file of this kind beside the box at `boxPath`: its name with `extension` for ".box".
inline QString besideBox(const QString &boxPath, const QString &extension) {
    QString path = boxPath;
    if (path.endsWith(QLatin1String(".box"))) path.chop(4);
    return path + extension;
}

inline constexpr qsizetype kHeaderSize = 8;

inline void putU64(QByteArray &out, uint64_t v) {
    putU32(out, uint32_t(v));
    putU32(out, uint32_t(v >> 32));
}

inline uint64_t readU64(ByteReader &in) {
    const uint64_t low = in.u32();
    return low | (uint64_t(in.u32()) << 32);
}

// Where the file last stood whole beside the box: the box's length and digest then, and the
// records read up to that cover.
struct Cover {
    uint64_t boxLength = 0;
    uint32_t boxDigest = 0;
    std::size_t records = 0;
};

inline QByteArray header(const char (&mark)[4], uint32_t version) {
    QByteArray out(mark, 4);
    putU32(out, version);
    return out;
}

// Appends one record of `kind` whose body `body()` appends to `out`.
template <typename Body>
void append(QByteArray &out, uint8_t kind, Body body) {
    const qsizetype start = out.size();
    putU32(out, 0);
    out.append(char(kind));
    body();
    const auto length = uint32_t(out.size() - start + 4);
    qToLittleEndian(length, out.data() + start);
    putU32(out, crc32(out.constData() + start, std::size_t(length - 4)));
}

// Appends a cover record of `kind`: the box as it stands after the records before it.
inline void appendCover(QByteArray &out, uint8_t kind, uint64_t boxLength, uint32_t boxDigest) {
    append(out, kind, [&] {
        putU64(out, boxLength);
        putU32(out, boxDigest);
    });
}

// Reads a cover record's body, met as the file's `records`th record.
inline void readCover(ByteReader &in, std::size_t records, Cover &cover) {
    cover.boxLength = readU64(in);
    cover.boxDigest = in.u32();
    cover.records = records;
}

// Hands each whole record of the file at `path` to `visit(kind, body, records so far)`, which
// reads its body to the end. False when the file is missing or of another mark or version. A
// record that does not read ends the file as one with a bad CRC does (logged under `tag`).
template <typename Visit>
bool forEach(const QString &path, const char (&mark)[4], uint32_t version, const QString &tag, Visit visit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < kHeaderSize || !bytes.startsWith(QByteArray(mark, 4)) ||
        qFromLittleEndian<uint32_t>(bytes.constData() + 4) != version) {
        return false;
    }
    std::size_t records = 0;
    const char *data = bytes.constData();
    uint64_t at = kHeaderSize;
    const auto size = uint64_t(bytes.size());
    try {
        while (size - at >= 4) {
            const uint32_t length = qFromLittleEndian<uint32_t>(data + at);
            if (length < 9 || length > size - at) break;
            if (qFromLittleEndian<uint32_t>(data + at + length - 4) != crc32(data + at, length - 4)) break;
            ByteReader in(data + at + 4, length - 8);
            at += length;
            ++records;
            const uint8_t kind = in.u8();
            visit(kind, in, records);
            if (in.remaining() != 0) throw ReadError("bytes after a record");
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[%1] %2 ends at a record that does not read: %3")
                    .arg(tag, path, QString::fromUtf8(e.what())));
    }
    return true;
}

// Reads the file at `path` a write at a time: `readChange(kind, body)` reads each record but a
// cover (of `coverKind`) into a Change; at each cover, read into `covered`, `takeWrite(changes,
// first)` takes the changes of that write (`first` for the file's first cover). What follows the
// last cover, a write cut short, is dropped. False as `forEach` answers.
template <typename Change, typename Covered, typename ReadChange, typename TakeWrite>
bool forEachWrite(const QString &path, const char (&mark)[4], uint32_t version, const QString &tag, uint8_t coverKind,
                  std::optional<Covered> &covered, ReadChange readChange, TakeWrite takeWrite) {
    std::vector<Change> uncovered;
    return forEach(path, mark, version, tag, [&](uint8_t kind, ByteReader &in, std::size_t records) {
        if (kind != coverKind) {
            uncovered.push_back(readChange(kind, in));
            return;
        }
        const bool first = !covered;
        if (first) covered.emplace();
        readCover(in, records, *covered);
        takeWrite(uncovered, first);
        uncovered.clear();
    });
}

}  // namespace box::record_file
