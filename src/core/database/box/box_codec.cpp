/*
 * Turns box values, records and keys into a compact little-endian byte format and back. Each value
 * starts with a kind byte, and containers recurse into the same read or write routine, so the two
 * big switches mirror each other. Writers append to one growing byte array, wrapping a key and its
 * value in a frame of length, key, value and CRC. On the way back, spans are cut by length first,
 * then checked by CRC, then split into key and raw value bytes, and values are decoded separately
 * through a bounds-checked reader. Failures surface as ReadError or WriteError.
 */
#include "core/database/box/box_codec.h"

#include <QStringDecoder>
#include <QtEndian>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace box {

namespace {

// Kinds beyond the ones this system writes; other devices' files may hold them.
constexpr uint8_t kLinkList = 12;
// A value read from this kind becomes an ordinary date and time with the UTC flag off, so writing
// it again produces kind 18.
constexpr uint8_t kLocalDateTime = 16;
constexpr uint8_t kBigInteger = 17;
// Record kinds share the byte with the built-in kinds by offset: type id 3 is stored as 35, and
// reading subtracts 32 again.
constexpr uint8_t kFirstRecordType = 32;
// Deeper nesting than any record has; bounds the recursion on a hostile file.
constexpr int kMaxDepth = 64;

// Bytes that end before the value or key they should hold.
class ShortRead : public ReadError {
public:
    ShortRead() : ReadError("A box value ends before its payload") {}
};

// Slicing-by-8: table k gives the CRC of a byte followed by k zero bytes, so eight bytes are
// folded in per step instead of one.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;
// Runs at compile time, since kCrc is constexpr. Table 0 is the plain byte-at-a-time table, which
// crc32 also uses alone for the tail.
constexpr CrcTables makeCrcTables() {
    CrcTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    // A second pass is needed because each entry looks up table 0 at an arbitrary index, so that
    // table has to be complete first. Going from k - 1 to k feeds in one more zero byte.
    for (uint32_t i = 0; i < 256; ++i)
        for (std::size_t k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFu];
    return t;
}
constexpr CrcTables kCrc = makeCrcTables();

void putU8(QByteArray &out, uint8_t v) {
    out.append(char(v));
}

void putF64(QByteArray &out, double v) {
    char b[8];
    qToLittleEndian(v, b);
    out.append(b, 8);
}

// Counts and lengths take four bytes, so a larger size is refused here instead of being silently
// cut by the cast.
void putCount(QByteArray &out, std::size_t n) {
    if (n > UINT32_MAX) throw WriteError("A box value is too large to write");
    putU32(out, uint32_t(n));
}

// Integers are stored as doubles and read back truncated toward zero.
int64_t integerFromDouble(double d) {
    // The upper test is >= because 2^63 itself is a double but does not fit int64_t, while -2^63
    // does fit. NaN and infinities are stopped too, as casting any of these would be undefined
    // behaviour. Within range, -2.9 gives -2.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) {
        throw ReadError("A stored integer is out of range");
    }
    return static_cast<int64_t>(std::trunc(d));
}

// A count read from the file never reserves more than the bytes that could hold it.
std::size_t reserveFor(uint32_t count, const ByteReader &in, std::size_t minElementSize) {
    // With 80 bytes left and elements of at least 8, a claimed count of four billion reserves only
    // 10. The read loop still runs to the claimed count and throws when the bytes run out.
    return std::min<std::size_t>(count, in.remaining() / minElementSize);
}

// Shared by put and delete frames; the callback appends the value bytes, or nothing. A throw
// midway leaves the partial frame in out.
template <typename WriteValueFn>
void appendFrame(QByteArray &out, const Key &key, WriteValueFn writeValueBytes) {
    // An offset rather than a pointer, because out may already hold other frames and may
    // reallocate while it grows.
    const qsizetype start = out.size();
    putU32(out, 0);  // length, set below
    writeKey(out, key);
    writeValueBytes();
    // The extra 4 counts the CRC, which is not appended yet. A delete frame with an integer key
    // comes to 4 + 5 + 4 = 13.
    const qsizetype length = out.size() - start + 4;
    if (length > qsizetype(UINT32_MAX)) throw WriteError("A box frame is too large to write");
    qToLittleEndian(uint32_t(length), out.data() + start);
    // The CRC covers the length field as well, so the real length must be in place before this
    // line.
    putU32(out, crc32(out.constData() + start, std::size_t(length - 4)));
}

void writeValueAt(QByteArray &out, const Value &value, const TypeRegistry &types);

// Layout is kind byte, field count, then an index byte and a full value per field. Count and index
// are one byte each, hence the limit of 255 fields.
void writeRecordBody(QByteArray &out, const RecordBody &body, const TypeRegistry &types) {
    if (!types.isRegistered(body.typeId)) {
        throw WriteError("Cannot write, unknown type: record of type id " + std::to_string(body.typeId) +
                         ". Did you forget to register an adapter?");
    }
    if (body.fields.size() > 255) throw WriteError("A record has more than 255 fields");
    putU8(out, uint8_t(kFirstRecordType + body.typeId));
    putU8(out, uint8_t(body.fields.size()));
    for (const auto &[index, field] : body.fields) {
        putU8(out, index);
        writeValueAt(out, field, types);
    }
}

// The numbers written here are the stored format and must stay matched to the cases in
// readValueAt. Every case returns, so the throw at the end is reached only by a kind without a
// case.
void writeValueAt(QByteArray &out, const Value &value, const TypeRegistry &types) {
    using K = Value::Kind;
    switch (value.kind()) {
        case K::Absent:
            putU8(out, 0);
            return;
        case K::Integer:
            putU8(out, 1);
            // A double holds every integer up to 2^53 in magnitude exactly; beyond that the stored
            // value may be rounded.
            putF64(out, double(value.toInteger()));
            return;
        case K::Real:
            putU8(out, 2);
            putF64(out, value.toReal());
            return;
        case K::Flag:
            putU8(out, 3);
            putU8(out, value.toFlag() ? 1 : 0);
            return;
        case K::Text:
            putU8(out, 4);
            putText(out, value.toText());
            return;
        case K::Bytes:
            putU8(out, 5);
            putCount(out, std::size_t(value.toBytes().size()));
            out.append(value.toBytes());
            return;
        case K::IntegerList:
            putU8(out, 6);
            putCount(out, value.toIntegerList().size());
            for (int64_t i : value.toIntegerList()) putF64(out, double(i));
            return;
        case K::RealList:
            putU8(out, 7);
            putCount(out, value.toRealList().size());
            for (double d : value.toRealList()) putF64(out, d);
            return;
        case K::FlagList:
            putU8(out, 8);
            putCount(out, value.toFlagList().size());
            for (bool b : value.toFlagList()) putU8(out, b ? 1 : 0);
            return;
        case K::TextList:
            putU8(out, 9);
            putCount(out, std::size_t(value.toTextList().size()));
            for (const QString &t : value.toTextList()) putText(out, t);
            return;
        case K::List:
            putU8(out, 10);
            putCount(out, value.toList().size());
            for (const Value &e : value.toList()) writeValueAt(out, e, types);
            return;
        case K::Map:
            putU8(out, 11);
            putCount(out, value.toMap().size());
            for (const auto &[k, v] : value.toMap()) {
                writeValueAt(out, k, types);
                writeValueAt(out, v, types);
            }
            return;
        case K::DateTime: {
            const DateTime &dt = value.toDateTime();
            putU8(out, 18);
            putF64(out, double(dt.millisecondsSinceEpoch()));
            putU8(out, dt.isUtc() ? 1 : 0);
            return;
        }
        case K::Record:
            writeRecordBody(out, value.toRecord(), types);
            return;
    }
    throw WriteError("Cannot write, unknown type: value kind " + std::to_string(int(value.kind())) +
                     ". Did you forget to register an adapter?");
}

Value readValueAt(ByteReader &in, const TypeRegistry &types, TextPool *pool, int depth);

// Expects the kind byte to be consumed already. Fields keep their stored order, and repeated
// indexes are not checked.
RecordBody readRecordBodyAt(ByteReader &in, uint8_t typeId, const TypeRegistry &types, TextPool *pool, int depth) {
    RecordBody body;
    body.typeId = typeId;
    const uint8_t count = in.u8();
    body.fields.reserve(count);
    for (int i = 0; i < count; ++i) {
        const uint8_t index = in.u8();
        body.fields.emplace_back(index, readValueAt(in, types, pool, depth + 1));
    }
    return body;
}

// Depth starts at 0 and grows by one for each list, map or record entered, so a value at depth 64
// is still read and one at 65 throws.
Value readValueAt(ByteReader &in, const TypeRegistry &types, TextPool *pool, int depth) {
    if (depth > kMaxDepth) throw ReadError("Box values are nested too deeply");
    const uint8_t type = in.u8();
    switch (type) {
        case 0:
            return Value();
        case 1:
            return Value(integerFromDouble(in.f64()));
        case 2:
            return Value(in.f64());
        case 3:
            return Value(in.u8() != 0);
        case 4:
            return Value(readText(in, pool));
        case 5: {
            const uint32_t n = in.u32();
            // take checks the length before the array is built, so a false length throws without
            // allocating that much. The bytes are copied out of the input.
            return Value(QByteArray(in.take(n), qsizetype(n)));
        }
        case 6: {
            const uint32_t n = in.u32();
            std::vector<int64_t> list;
            list.reserve(reserveFor(n, in, 8));
            for (uint32_t i = 0; i < n; ++i) list.push_back(integerFromDouble(in.f64()));
            return Value(std::move(list));
        }
        case 7: {
            const uint32_t n = in.u32();
            std::vector<double> list;
            list.reserve(reserveFor(n, in, 8));
            for (uint32_t i = 0; i < n; ++i) list.push_back(in.f64());
            return Value(std::move(list));
        }
        case 8: {
            const uint32_t n = in.u32();
            std::vector<bool> list;
            list.reserve(reserveFor(n, in, 1));
            for (uint32_t i = 0; i < n; ++i) list.push_back(in.u8() != 0);
            return Value(std::move(list));
        }
        case 9: {
            const uint32_t n = in.u32();
            QStringList list;
            // Even an empty text occupies its four length bytes, which makes 4 the smallest
            // element size. Likewise a list element needs at least its kind byte, and a map entry
            // two.
            list.reserve(qsizetype(reserveFor(n, in, 4)));
            for (uint32_t i = 0; i < n; ++i) list.append(readText(in, pool));
            return Value(std::move(list));
        }
        case 10: {
            const uint32_t n = in.u32();
            ValueList list;
            list.reserve(reserveFor(n, in, 1));
            for (uint32_t i = 0; i < n; ++i) list.push_back(readValueAt(in, types, pool, depth + 1));
            return Value(std::move(list));
        }
        case 11: {
            const uint32_t n = in.u32();
            ValueMap map;
            map.reserve(reserveFor(n, in, 2));
            for (uint32_t i = 0; i < n; ++i) {
                // The key is read in its own statement because the evaluation order of function
                // arguments is unspecified; reading both inside the call could swap key and value.
                Value k = readValueAt(in, types, pool, depth + 1);
                map.emplace_back(std::move(k), readValueAt(in, types, pool, depth + 1));
            }
            return Value(std::move(map));
        }
        case kLinkList: {
            // Links to records of another box: kept as the list of their keys.
            const uint32_t n = in.u32();
            const uint8_t nameLength = in.u8();
            // The name is skipped, but its bytes must still be consumed for the keys to line up.
            in.take(nameLength);
            ValueList keys;
            // Five bytes is the size of an integer key. Shorter text keys only make the vector
            // grow past the reservation.
            keys.reserve(reserveFor(n, in, 5));
            for (uint32_t i = 0; i < n; ++i) {
                const Key key = readKey(in);
                keys.push_back(key.isText() ? Value(key.text()) : Value(int64_t(key.integer())));
            }
            return Value(std::move(keys));
        }
        case kLocalDateTime:
            return Value(DateTime::fromMillisecondsSinceEpoch(integerFromDouble(in.f64()), false));
        case kBigInteger: {
            const uint8_t n = in.u8();
            const QByteArray digits(in.take(n), n);
            bool ok = false;
            // The number is stored as decimal digits in text form. Anything that does not parse as
            // a signed 64-bit integer is an error, including an empty string of digits.
            const qlonglong v = digits.toLongLong(&ok);
            if (!ok) throw ReadError("A stored big integer does not fit 64 bits: " + digits.toStdString());
            return Value(int64_t(v));
        }
        case 18: {
            const int64_t ms = integerFromDouble(in.f64());
            const bool utc = in.u8() != 0;
            return Value(DateTime::fromMillisecondsSinceEpoch(ms, utc));
        }
        default:
            break;
    }
    // The lower bound is tested first so that the subtraction cannot go negative. Bytes 12 to 31
    // without a case, and unregistered record types, fall through to the error.
    if (type >= kFirstRecordType && types.isRegistered(type - kFirstRecordType)) {
        return Value(
            std::make_shared<const RecordBody>(readRecordBodyAt(in, type - kFirstRecordType, types, pool, depth)));
    }
    throw ReadError("Cannot read, unknown typeId: " + std::to_string(type) +
                    ". Did you forget to register an adapter?");
}

}  // namespace

void putU32(QByteArray &out, uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// The count is in UTF-8 bytes, not characters: "é" is written as count 2 followed by its two
// bytes.
void putText(QByteArray &out, const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    putCount(out, std::size_t(utf8.size()));
    out.append(utf8);
}

// An integer key takes five bytes and a text key two plus its length. The length has a single
// byte, which is the reason for the 255 limit.
void writeKey(QByteArray &out, const Key &key) {
    if (key.isInteger()) {
        putU8(out, 0);
        putU32(out, key.integer());
        return;
    }
    const QByteArray utf8 = key.text().toUtf8();
    if (utf8.size() > 255) throw WriteError("Box keys are at most 255 bytes in UTF-8: " + utf8.left(40).toStdString());
    putU8(out, 1);
    putU8(out, uint8_t(utf8.size()));
    out.append(utf8);
}

Key readKey(ByteReader &in) {
    const uint8_t kind = in.u8();
    if (kind == 0) return Key(in.u32());
    if (kind == 1) {
        const uint8_t n = in.u8();
        return Key(decodeUtf8(in.take(n), n));
    }
    throw ReadError("Unsupported key type. Frame might be corrupted.");
}

QString readText(ByteReader &in, TextPool *pool) {
    const uint32_t n = in.u32();
    const char *bytes = in.take(n);
    return pool ? pool->text(bytes, n) : decodeUtf8(bytes, n);
}

// Passing the result of an earlier call as crc continues it over the next piece, because the
// inversion here undoes the one at the end. Empty input returns crc unchanged.
uint32_t crc32(const char *data, std::size_t size, uint32_t crc) {
    crc = ~crc;
    const auto *p = reinterpret_cast<const uint8_t *>(data);
    for (; size >= 8; size -= 8, p += 8) {
        // Only the first four bytes meet the running CRC, which is 32 bits wide. The first byte
        // has seven more after it in the step, hence table 7, and the last uses table 0. Twenty
        // bytes take two such steps and four single ones.
        const uint32_t lo = qFromLittleEndian<uint32_t>(p) ^ crc;
        const uint32_t hi = qFromLittleEndian<uint32_t>(p + 4);
        crc = kCrc[7][lo & 0xFFu] ^ kCrc[6][(lo >> 8) & 0xFFu] ^ kCrc[5][(lo >> 16) & 0xFFu] ^ kCrc[4][lo >> 24] ^
              kCrc[3][hi & 0xFFu] ^ kCrc[2][(hi >> 8) & 0xFFu] ^ kCrc[1][(hi >> 16) & 0xFFu] ^ kCrc[0][hi >> 24];
    }
    for (; size > 0; --size, ++p) crc = kCrc[0][(crc ^ *p) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

void ByteReader::need(std::size_t n) const {
    // Compares against the bytes left instead of forming p_ + n, which could point past the
    // buffer. It throws before the position moves, so a failed read consumes nothing.
    if (std::size_t(end_ - p_) < n) throw ShortRead();
}

uint8_t ByteReader::u8() {
    need(1);
    return uint8_t(*p_++);
}

uint32_t ByteReader::u32() {
    need(4);
    const uint32_t v = qFromLittleEndian<uint32_t>(p_);
    p_ += 4;
    return v;
}

double ByteReader::f64() {
    need(8);
    const double v = qFromLittleEndian<double>(p_);
    p_ += 8;
    return v;
}

// Returns a pointer into the input, not a copy; it is valid only as long as that buffer.
const char *ByteReader::take(std::size_t n) {
    need(n);
    const char *at = p_;
    p_ += n;
    return at;
}

QString decodeUtf8(const char *data, std::size_t size) {
    // Eight bytes a step: any high bit means a byte beyond ASCII.
    uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        high |= word;
    }
    for (; i < size; ++i) high |= uint8_t(data[i]);
    // Pure ASCII is the same in Latin-1 and UTF-8, so the cheaper conversion gives the same text.
    // Tail bytes were merged into the lowest byte, which the mask also covers.
    if ((high & 0x8080808080808080ull) == 0) return QString::fromLatin1(data, qsizetype(size));
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode is lazy and does its work on conversion to QString, so the result must be stored in a
    // QString before hasError is asked.
    QString text = decoder.decode(QByteArrayView(data, qsizetype(size)));
    if (decoder.hasError()) throw ReadError("A stored text is not valid UTF-8");
    return text;
}

void writeValue(QByteArray &out, const Value &value, const TypeRegistry &types) {
    writeValueAt(out, value, types);
}

void writeRecord(QByteArray &out, const RecordBody &body, const TypeRegistry &types) {
    writeRecordBody(out, body, types);
}

namespace {

constexpr int kPoolBits = 11;

uint64_t loadWord(const char *p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Mixes the first, middle and last eight bytes (or every byte of a shorter text) and the length.
std::size_t poolSlot(const char *data, std::size_t size) {
    uint64_t h = size * 0x9E3779B97F4A7C15ull;
    if (size >= 8) {
        h ^= loadWord(data) * 0xC2B2AE3D27D4EB4Full;
        // For 16 bytes the three words start at 0, 4 and 8; for exactly 8 they coincide. Longer
        // texts that differ only in skipped bytes share a slot, which costs a replacement but not
        // a wrong result.
        h ^= loadWord(data + (size - 8) / 2) * 0x165667B19E3779F9ull;
        h ^= loadWord(data + size - 8) * 0x27D4EB2F165667C5ull;
    } else {
        uint64_t w = 0;
        std::memcpy(&w, data, size);
        h ^= w * 0xC2B2AE3D27D4EB4Full;
    }
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    // Keeps the top 11 bits, giving an index from 0 to 2047 that matches the size of slots_.
    return std::size_t(h >> (64 - kPoolBits));
}

}  // namespace

TextPool::TextPool() : slots_(std::size_t(1) << kPoolBits) {}

// Returns one shared QString for repeated texts, saving decoding and memory. Slots keep pointers
// into the input, so that buffer must stay in place and unchanged while the pool is in use.
// Lookups modify slots without locking, so a pool serves one thread at a time.
QString TextPool::text(const char *data, std::size_t size) {
    constexpr std::size_t kLongest = 64;  // longer texts are seldom repeated
    if (size > kLongest || size == 0) return decodeUtf8(data, size);
    Slot &slot = slots_[poolSlot(data, size)];
    // The full byte comparison decides, so two texts with the same slot are not confused; the
    // newer one simply replaces the older.
    if (slot.size == size && std::memcmp(slot.bytes, data, size) == 0) return slot.text;
    // Decoding comes before the other fields are touched: if it throws, the slot still describes
    // its previous text consistently.
    slot.text = decodeUtf8(data, size);
    slot.bytes = data;
    slot.size = size;
    return slot.text;
}

Value readValue(ByteReader &in, const TypeRegistry &types, TextPool *pool) {
    return readValueAt(in, types, pool, 0);
}

// Unlike writeRecord, which emits the kind byte, this starts after it. The caller passes that byte
// minus 32 as typeId, and it is not checked against the registry here.
RecordBody readRecordBody(ByteReader &in, uint8_t typeId, const TypeRegistry &types, TextPool *pool) {
    return readRecordBodyAt(in, typeId, types, pool, 0);
}

void appendPutFrame(QByteArray &out, const Key &key, const Value &value, const TypeRegistry &types) {
    appendFrame(out, key, [&] { writeValueAt(out, value, types); });
}

void appendRecordFrame(QByteArray &out, const Key &key, const RecordBody &body, const TypeRegistry &types) {
    appendFrame(out, key, [&] { writeRecordBody(out, body, types); });
}

// A frame with no value bytes marks a deletion. An absent value is different, since it still
// writes its one kind byte.
void appendDeleteFrame(QByteArray &out, const Key &key) {
    appendFrame(out, key, [] {});
}

// Walks the length fields alone and stops at the first one that cannot be right; CRCs are left to
// crcMatches.
std::vector<FrameSpan> frameSpans(const char *data, uint64_t size) {
    std::vector<FrameSpan> spans;
    uint64_t p = 0;
    while (size - p >= 4) {
        const uint32_t length = qFromLittleEndian<uint32_t>(data + p);
        // Eight bytes are the length and CRC themselves. The minimum keeps p advancing and lets
        // crcMatches and readFrame subtract without wrapping. The second test ensures the whole
        // frame lies within size.
        if (length < 8 || uint64_t(length) - 4 > size - p - 4) break;
        spans.push_back(FrameSpan{p, length});
        p += length;
    }
    return spans;
}

bool crcMatches(const char *data, FrameSpan span) {
    const char *frame = data + span.offset;
    return qFromLittleEndian<uint32_t>(frame + span.length - 4) == crc32(frame, span.length - 4);
}

Frame readFrame(const char *data, FrameSpan span) {
    // Leaves out the length in front and the CRC behind, so whatever follows the key is the value.
    ByteReader in(data + span.offset + 4, span.length - 8);
    Frame f;
    f.offset = span.offset;
    f.length = span.length;
    // Only running out of bytes is reworded with the frame's position; an unknown key kind or
    // invalid UTF-8 passes through as thrown.
    try {
        f.key = readKey(in);
    } catch (const ShortRead &) {
        throw ReadError("The frame at byte " + std::to_string(span.offset) + " is too short for its key");
    }
    f.valueSize = uint32_t(in.remaining());
    // The value stays undecoded and points into data, which must outlive the frame. A delete frame
    // gets nullptr.
    f.value = f.valueSize ? in.take(f.valueSize) : nullptr;
    return f;
}

FrameScan scanFrames(const char *data, uint64_t size) {
    FrameScan scan;
    for (const FrameSpan &span : frameSpans(data, size)) {
        // Nothing after the first bad CRC is used, even if later spans look whole. With three
        // 13-byte frames and the third one bad, validLength is 26 and damaged is set. A frame with
        // a good CRC but an unreadable key throws instead.
        if (!crcMatches(data, span)) break;
        scan.frames.push_back(readFrame(data, span));
        scan.validLength = span.offset + span.length;
    }
    scan.damaged = scan.validLength < size;
    return scan;
}

}  // namespace box
