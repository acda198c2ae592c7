#pragma once

#include "core/database/box/box_file.h"
#include "core/database/box/box_key.h"
#include "core/database/box/box_value.h"
#include "core/database/box/type_registry.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

// The bytes of a box file: frames (length, key, value, CRC-32), values and record bodies.
namespace box {

// A value that cannot be written (an unregistered record kind, an over-long key).
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// CRC-32 of IEEE 802.3 / zlib / PNG; `crc` continues an earlier run.
uint32_t crc32(const char *data, std::size_t size, uint32_t crc = 0);

// Appends one frame. A frame without a value deletes its key.
void appendPutFrame(QByteArray &out, const Key &key, const Value &value, const TypeRegistry &types);
void appendRecordFrame(QByteArray &out, const Key &key, const RecordBody &body, const TypeRegistry &types);
void appendDeleteFrame(QByteArray &out, const Key &key);

// Appends a whole value (type byte and payload) / a record (type byte 32 + id and body).
void writeValue(QByteArray &out, const Value &value, const TypeRegistry &types);
void writeRecord(QByteArray &out, const RecordBody &body, const TypeRegistry &types);

// Bounds-checked little-endian reads; running past the end throws ReadError.
class ByteReader {
public:
    ByteReader(const char *data, std::size_t size) : p_(data), end_(data + size) {}
    uint8_t u8();
    uint32_t u32();
    double f64();
    const char *take(std::size_t n);
    std::size_t remaining() const { return std::size_t(end_ - p_); }

private:
    void need(std::size_t n) const;
    const char *p_;
    const char *end_;
};

// Repeated texts of one read share one copy: a box of bills names the same dishes, tables and
// payment methods thousands of times. A small table of recent texts, one slot per hash, with no
// growth and no chains: a repeat found in its slot costs a hash and a compare, a text that is
// not there is decoded and takes the slot. The pool refers to the bytes it was given, so it must
// not outlive them; one pool serves one thread.
class TextPool {
public:
    TextPool();
    QString text(const char *data, std::size_t size);

private:
    struct Slot {
        const char *bytes = nullptr;
        std::size_t size = 0;
        QString text;
    };
    std::vector<Slot> slots_;
};

// The pieces of the file's own forms, for files kept beside a box: a little-endian u32, a text
// (u32 length, UTF-8) and a key (kind byte, then the integer or a length byte and UTF-8; a key
// over 255 bytes throws WriteError, a bad kind ReadError).
void putU32(QByteArray &out, uint32_t v);
void putText(QByteArray &out, const QString &text);
void writeKey(QByteArray &out, const Key &key);
Key readKey(ByteReader &in);
QString readText(ByteReader &in, TextPool *pool = nullptr);

// Reads a whole value. Unknown type bytes throw ReadError with the store's exact text.
Value readValue(ByteReader &in, const TypeRegistry &types, TextPool *pool = nullptr);
// Reads a record body after its type byte.
RecordBody readRecordBody(ByteReader &in, uint8_t typeId, const TypeRegistry &types, TextPool *pool = nullptr);
// Strict UTF-8: invalid bytes throw ReadError.
QString decodeUtf8(const char *data, std::size_t size);

// One whole, CRC-checked frame of a file.
struct Frame {
    uint64_t offset = 0;
    uint32_t length = 0;
    Key key{uint32_t(0)};
    const char *value = nullptr;  // the value bytes inside the file's buffer
    uint32_t valueSize = 0;       // 0: a delete frame
    bool isDelete() const { return valueSize == 0; }
};

struct FrameScan {
    std::vector<Frame> frames;
    uint64_t validLength = 0;  // end of the last whole frame
    bool damaged = false;      // bytes after validLength are to be cut
};

// Walks a file's bytes frame by frame up to the first damaged frame (short, bad length or bad
// CRC). A well-formed frame with a bad key throws ReadError.
FrameScan scanFrames(const char *data, uint64_t size);

// The steps of a scan, for reading frames in parallel: the frames whose lengths fit the file
// (stopping at the first that does not), whether a frame's CRC is right, and its key and value.
std::vector<FrameSpan> frameSpans(const char *data, uint64_t size);
bool crcMatches(const char *data, FrameSpan span);
Frame readFrame(const char *data, FrameSpan span);

}  // namespace box
