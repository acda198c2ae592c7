/*
 * Checks the byte format of a box: its checksum, texts, keys, values, records and the frames that
 * carry them. Value tests go through encoded and decoded, which wrap writeValue and readValue
 * around a registry that is empty unless one is given. Frame tests build a buffer with the append
 * functions, spoil chosen bytes and look at what scanFrames makes of the result. The tests share
 * no state: registries, pools and buffers are built anew in each one, so they can run in any
 * order.
 */
#include "core/database/box/box_codec.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace box {
namespace {

// The spaces in the literals only mark off the fields; they are dropped before the digits are
// paired into bytes.
QByteArray hex(const char *text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

struct Pet {
    QString name;
};
// A record value starts with the type id plus 32, so id 5 shows up as the byte 0x25 in the hex
// cases below.
struct PetAdapter {
    static constexpr uint8_t typeId = 5;
    static constexpr const char *name = "Pet";
    static RecordBody write(const Pet &p) { return std::move(RecordWriter(typeId, 1).put(0, p.name)).finish(); }
    static Pet read(const RecordBody &b) { return Pet{RecordReader(b, name).text(0)}; }
};

// Hides the inherited typeId and keeps the rest of PetAdapter. With 32 added, 223 gives 255, the
// last value one byte holds; 224 would give 256.
struct FarAdapter : PetAdapter {
    static constexpr uint8_t typeId = 224;
};

TypeRegistry petTypes() {
    TypeRegistry types;
    types.registerAdapter<PetAdapter>();
    return types;
}

// The empty default registry is enough for values without records; a record whose type id is not
// registered makes the write throw.
QByteArray encoded(const Value &v, const TypeRegistry &types = TypeRegistry()) {
    QByteArray out;
    writeValue(out, v, types);
    return out;
}

// Also checks that the value used up its input, so a reader that stops early fails even when the
// value looks right. A ReadError leaves before that check and reaches the caller.
Value decoded(const QByteArray &bytes, const TypeRegistry &types = TypeRegistry()) {
    ByteReader in(bytes.constData(), std::size_t(bytes.size()));
    Value v = readValue(in, types);
    EXPECT_EQ(in.remaining(), 0u);
    return v;
}

TEST(BoxCodec, CrcIsTheCommonCrc32) {
    // The sizes are given by hand because crc32 takes a pointer and a length; the terminating zero
    // of the literal is not part of the run.
    EXPECT_EQ(crc32("123456789", 9), 0xCBF43926u);
    // An empty run starts from all ones and is inverted at the end, which gives 0. That is also
    // why 0 is the right start for a first run.
    EXPECT_EQ(crc32("", 0), 0u);
    // Continuing a run gives the same result as one pass.
    EXPECT_EQ(crc32("6789", 4, crc32("12345", 5)), 0xCBF43926u);
    EXPECT_EQ(crc32("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

// Eight bytes a step with a byte-wise tail: every length and every split of a run must agree
// with the byte-at-a-time definition, whatever the alignment.
TEST(BoxCodec, CrcAgreesWithTheBytewiseDefinitionAtEveryLengthAndSplit) {
    // The reference takes one bit at a time, lowest bit first, with the reflected polynomial. It
    // begins with all ones and inverts at the end, as the function under test must.
    const auto bytewise = [](const char *data, std::size_t size) {
        uint32_t crc = 0xFFFFFFFFu;
        for (std::size_t i = 0; i < size; ++i) {
            crc ^= uint8_t(data[i]);
            for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        return ~crc;
    };
    std::string bytes;
    // The step 131 is odd, so the pattern goes through all 256 byte values before it repeats: 7,
    // 138, 13 and so on.
    for (int i = 0; i < 300; ++i) bytes.push_back(char((i * 131 + 7) & 0xFF));
    // Nine starts in a row move the data through each alignment within an eight-byte word and back
    // to the first.
    for (std::size_t start = 0; start < 9; ++start) {
        // Steps of 7 leave a different remainder by 8 each time (0, 7, 6, 5 and so on), so tails
        // of each length from 0 to 7 come up.
        for (std::size_t size = 0; start + size <= bytes.size(); size += 7) {
            const char *data = bytes.data() + start;
            const uint32_t expected = bytewise(data, size);
            ASSERT_EQ(crc32(data, size), expected) << start << "+" << size;
            // The first part is empty for size 0 and has 2 bytes of 7 or 7 bytes of 21, so the
            // second part often starts off a word boundary.
            const std::size_t split = size / 3;
            ASSERT_EQ(crc32(data + split, size - split, crc32(data, split)), expected) << start << "+" << size;
        }
    }
}

// Texts are checked for bytes beyond ASCII eight at a time: one such byte anywhere, in a word or
// in the tail, still decodes as UTF-8, and a broken sequence anywhere still fails.
TEST(BoxCodec, ATextBeyondAsciiAtAnyPlaceDecodesAsUtf8) {
    // Sizes up to 20 cover a tail alone, one word with a tail, and two words with a tail.
    for (std::size_t size = 0; size <= 20; ++size) {
        for (std::size_t at = 0; at < size; ++at) {
            std::string text(size, 'a');
            // One byte gives way to two, so the text is size + 1 bytes long and the pair can
            // straddle two words.
            text.replace(at, 1, "\xC3\xA9");  // é
            ASSERT_EQ(decodeUtf8(text.data(), text.size()), QString::fromUtf8(text.data(), qsizetype(text.size())))
                << size << " " << at;
            std::string broken(size, 'a');
            // 0xC3 opens a two-byte sequence and needs a byte from 0x80 to 0xBF after it. Here it
            // meets '(' (0x28), or the end of the text when it is the last byte.
            broken[at] = char(0xC3);
            if (at + 1 < size) broken[at + 1] = '(';
            ASSERT_THROW(decodeUtf8(broken.data(), broken.size()), ReadError) << size << " " << at;
        }
    }
}

// Texts read through a pool come back equal to their bytes, whether found in the pool, taking
// a slot from another text, or too long to pool; bad UTF-8 still fails.
TEST(BoxCodec, PooledTextsEqualTheirBytes) {
    TextPool pool;
    std::vector<std::string> texts;
    // Only 3000 of these 5000 texts differ: from i = 3000 on, the first 2000 come again and may be
    // found in the pool or may have lost their slot.
    for (int i = 0; i < 5000; ++i) texts.push_back("Paneer Tikka " + std::to_string(i % 3000));
    texts.push_back(std::string(65, 'x'));
    texts.push_back("");
    texts.push_back("\xD8\xB4\xD8\xA7\xD9\x88\xD8\xB1\xD9\x85\xD8\xA7");  // Arabic
    // The second round meets a pool already filled by the first, so a slot left with the wrong
    // text would show here.
    for (int round = 0; round < 2; ++round) {
        for (const std::string &t : texts) {
            ASSERT_EQ(pool.text(t.data(), t.size()), QString::fromUtf8(t.data(), qsizetype(t.size())));
        }
    }
    // The text ends in the middle of a two-byte sequence.
    const std::string bad = "caf\xC3";
    EXPECT_THROW(pool.text(bad.data(), bad.size()), ReadError);
}

// The length counts the whole frame, itself and the CRC included. The put has 4 + 4 (key type, key
// length, "ab") + 2 (value) + 4 = 14, or 0x0E; the delete has no value bytes and comes to 12, or
// 0x0C.
TEST(BoxCodec, PutAndDeleteFramesMatchTheStoredExamples) {
    QByteArray put;
    appendPutFrame(put, Key("ab"), Value(true), TypeRegistry());
    EXPECT_EQ(put, hex("0E000000 01026162 0301 7D343CD8"));

    QByteArray del;
    appendDeleteFrame(del, Key("ab"));
    EXPECT_EQ(del, hex("0C000000 01026162 BF23EF56"));
}

TEST(BoxCodec, IntegerKeyFrame) {
    QByteArray out;
    appendPutFrame(out, Key(uint32_t(0x01020304)), Value(), TypeRegistry());
    // Length, key type with four key bytes, one byte for the null value, CRC. That one byte is
    // what tells a put of null from a delete.
    ASSERT_EQ(out.size(), 4 + 5 + 1 + 4);
    EXPECT_EQ(out.left(10), hex("0E000000 00 04030201 00"));
    const FrameScan scan = scanFrames(out.constData(), uint64_t(out.size()));
    ASSERT_EQ(scan.frames.size(), 1u);
    EXPECT_EQ(scan.frames[0].key, Key(uint32_t(0x01020304)));
    EXPECT_FALSE(scan.damaged);
}

TEST(BoxCodec, WriterPicksTheTypeByteAndPayload) {
    struct Case {
        Value value;
        const char *bytes;
    };
    // Numbers are little-endian. Text lengths count UTF-8 bytes, so "é" has length 2. Integers and
    // doubles share the eight-byte payload and differ in the type byte, 01 or 02. The last byte of
    // a date-time is 1 for UTC.
    const Case cases[] = {
        {Value(), "00"},
        {Value(int64_t(1)), "01 000000000000F03F"},
        {Value(-2), "01 00000000000000C0"},
        {Value(1.5), "02 000000000000F83F"},
        {Value(false), "03 00"},
        {Value("é"), "04 02000000 C3A9"},
        {Value(QByteArray("\x01\x02", 2)), "05 02000000 0102"},
        {Value(std::vector<int64_t>{1}), "06 01000000 000000000000F03F"},
        {Value(std::vector<double>{0.5}), "07 01000000 000000000000E03F"},
        {Value(std::vector<bool>{true, false}), "08 02000000 0100"},
        {Value(QStringList{"a", ""}), "09 02000000 01000000 61 00000000"},
        {Value(ValueList{Value(), Value(true)}), "0A 02000000 00 0301"},
        {Value(ValueMap{{Value("k"), Value(int64_t(0))}}), "0B 01000000 04 01000000 6B 01 0000000000000000"},
        {Value(DateTime::fromMillisecondsSinceEpoch(1000, true)), "12 0000000000408F40 01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(encoded(c.value), hex(c.bytes));
        EXPECT_EQ(decoded(hex(c.bytes)), c.value);
    }
}

TEST(BoxCodec, IntegersTravelAsDoubles) {
    // 2^53 + 1 has no exact double and rounds to the even neighbour 2^53, so integers beyond that
    // size can come back changed.
    const int64_t big = (int64_t(1) << 53) + 1;
    EXPECT_EQ(decoded(encoded(Value(big))).toInteger(), int64_t(1) << 53);
    EXPECT_EQ(decoded(encoded(Value(int64_t(-123456789)))).toInteger(), -123456789);
    // A stored fraction is truncated toward zero.
    EXPECT_EQ(decoded(hex("01 0000000000000CC0")).toInteger(), -3);  // -3.5
    EXPECT_THROW(decoded(hex("01 000000000000F87F")), ReadError);    // NaN
}

TEST(BoxCodec, DateTimesKeepTheirMillisecondAndZone) {
    // The last two arguments are 120 milliseconds and 999 microseconds; the stored form keeps the
    // 120 and drops the 999.
    const DateTime local = DateTime::local(2024, 3, 5, 14, 7, 9, 120, 999);
    const Value back = decoded(encoded(Value(local)));
    EXPECT_FALSE(back.toDateTime().isUtc());
    EXPECT_EQ(back.toDateTime().microsecondsSinceEpoch(), local.millisecondsSinceEpoch() * 1000);
    EXPECT_EQ(uint8_t(encoded(Value(local)).back()), 0);

    // Before 1970 the millisecond is the floor, not the truncation.
    const DateTime early = DateTime::fromMicrosecondsSinceEpoch(-1500, true);
    // -1500 microseconds are -1.5 milliseconds: the floor is -2, where truncation would give -1.
    EXPECT_EQ(decoded(encoded(Value(early))).toDateTime(), DateTime::fromMillisecondsSinceEpoch(-2, true));
}

TEST(BoxCodec, RecordBodyLayout) {
    const TypeRegistry types = petTypes();
    // The fields go in as 0, 3, 1 and are stored in that order, each as its number followed by a
    // value. The null in field 3 still counts as one of the three pairs and takes a single 00.
    const RecordBody body = std::move(RecordWriter(5).put(0, "x").put(3, Value()).put(1, 2)).finish();
    const QByteArray bytes = hex("25 03 00 04 01000000 78 03 00 01 01 0000000000000040");
    QByteArray out;
    writeRecord(out, body, types);
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(decoded(bytes, types).toRecord(), body);
}

TEST(BoxCodec, AnOlderRecordReadsWithDefaultsForItsMissingFields) {
    const TypeRegistry types = petTypes();
    RecordWriter writer(5, 8);
    // Fields 0 to 6 are present and 7, 8 and 9 are not, so the reads below meet both sides of the
    // gap.
    for (uint8_t i = 0; i < 7; ++i) writer.put(i, Value(int64_t(i)));
    writer.put(200, Value("from a newer writer"));  // read and ignored
    const Value back = decoded(encoded(Value(std::move(writer).share()), types), types);
    const RecordReader reader(back.toRecord(), "Pet");
    EXPECT_EQ(reader.integer(6), 6);
    EXPECT_EQ(reader.integer(7, -1), -1);
    EXPECT_EQ(reader.text(8, "none"), "none");
    EXPECT_EQ(reader.optionalDateTime(9), std::nullopt);
    EXPECT_THROW(reader.text(3), ReadError);  // present with another kind
}

// The write names the type id (7), while the read names the byte it found: 0x27 is reported as 39.
TEST(BoxCodec, UnknownKindsFailWithTheStoreTexts) {
    TypeRegistry none;
    try {
        encoded(Value(RecordWriter(7).share()), none);
        FAIL();
    } catch (const WriteError &e) {
        EXPECT_STREQ(e.what(),
                     "Cannot write, unknown type: record of type id 7. Did you forget to register an adapter?");
    }
    for (const char *bytes : {"27 00", "0D", "13", "FF"}) {
        try {
            decoded(hex(bytes), petTypes());
            ADD_FAILURE() << bytes;
        } catch (const ReadError &e) {
            // The mask undoes the sign of char: 0xFF would otherwise read as -1 instead of 255.
            const int type = hex(bytes).at(0) & 0xFF;
            EXPECT_EQ(std::string(e.what()), "Cannot read, unknown typeId: " + std::to_string(type) +
                                                 ". Did you forget to register an adapter?");
        }
    }
}

TEST(BoxCodec, DamagedValuesFailTheRead) {
    const TypeRegistry types = petTypes();
    const char *cases[] = {
        "04 03000000 6162",         // text shorter than its length
        "04 02000000 C328",         // invalid UTF-8
        "04 03000000 EDA080",       // an encoded surrogate
        "25 02 00 04 01000000 78",  // record body with one of two pairs
        "0A FFFFFFFF 00",           // list count far beyond the bytes
        "03",                       // flag without its byte
    };
    for (const char *bytes : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_THROW(decoded(hex(bytes), types), ReadError);
    }
    QByteArray deep;
    // Each round adds a list of one element and a null closes the innermost. All counts agree with
    // the bytes, so it is the depth of 100 that the reader refuses.
    for (int i = 0; i < 100; ++i) deep += hex("0A 01000000");
    deep += hex("00");
    EXPECT_THROW(decoded(deep), ReadError);
}

// Decode only, since the writer picks other type bytes for these. The big integer has a one-byte
// length and then ASCII: 2D 34 32 is "-42". In the links, the text "ab" ahead of the keys is not
// part of the result.
TEST(BoxCodec, ReadsTheKindsThisSystemNeverWrites) {
    // Date-time without zone: local.
    const Value local = decoded(hex("10 0000000000408F40"));
    EXPECT_EQ(local.toDateTime(), DateTime::fromMillisecondsSinceEpoch(1000, false));
    // Big integer as decimal text.
    EXPECT_EQ(decoded(hex("11 03 2D3432")).toInteger(), -42);
    // Links: the keys of the linked records.
    EXPECT_EQ(decoded(hex("0C 02000000 02 6162 01 01 78 00 07000000")),
              Value(ValueList{Value("x"), Value(int64_t(7))}));
}

TEST(BoxCodec, ATypeIdTakesOneAdapterWithinItsRange) {
    TypeRegistry types = petTypes();
    EXPECT_THROW(types.registerAdapter<PetAdapter>(), std::logic_error);
    EXPECT_THROW(types.registerAdapter<FarAdapter>(), std::invalid_argument);
    // Neither refused registration disturbs the adapter that was there first.
    EXPECT_EQ(types.nameOf(5), "Pet");
    EXPECT_FALSE(types.isRegistered(224));
}

TEST(BoxCodec, APoolSharesRepeatedTextsOfOneRead) {
    const QByteArray bytes = encoded(Value(ValueList{Value("Dosa"), Value("Dosai"), Value("Dosa"), Value("é")}));
    TextPool pool;
    ByteReader in(bytes.constData(), std::size_t(bytes.size()));
    // The pool is optional; without it equal texts need not share storage. "Dosai" sits between
    // the two "Dosa" to show that a common beginning is not taken for equality.
    const ValueList list = readValue(in, TypeRegistry(), &pool).toList();
    ASSERT_EQ(list, (ValueList{Value("Dosa"), Value("Dosai"), Value("Dosa"), Value("é")}));
    EXPECT_TRUE(list[0].toText().isSharedWith(list[2].toText()));
    EXPECT_THROW(pool.text("\xC3\x28", 2), ReadError);
}

// Integers compare as numbers, 2 before 10. The emoji is the surrogate pair D83D DE00 in UTF-16,
// so it sorts before U+FF5E although its code point is higher; comparing UTF-8 bytes would turn
// the two round.
TEST(BoxCodec, KeysOrderIntegersThenTextsByCodeUnit) {
    std::vector<Key> keys{
        Key("b"), Key(uint32_t(10)), Key(QString::fromUtf8("\xF0\x9F\x98\x80")), Key(QString(QChar(0xFF5E))),
        Key("B"), Key(uint32_t(2))};
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<Key>{Key(uint32_t(2)), Key(uint32_t(10)), Key("B"), Key("b"),
                                      Key(QString::fromUtf8("\xF0\x9F\x98\x80")), Key(QString(QChar(0xFF5E)))}));
}

// The limit of 255 counts UTF-8 bytes, not characters: 128 times U+00E9 takes 256.
TEST(BoxCodec, LongTextKeysAreRefused) {
    QByteArray out;
    EXPECT_NO_THROW(appendDeleteFrame(out, Key(QString(255, 'k'))));
    EXPECT_THROW(appendDeleteFrame(out, Key(QString(128, QChar(0xE9)))), WriteError);  // 256 bytes
}

TEST(BoxCodec, ScanStopsAtTheFirstDamagedFrame) {
    QByteArray file;
    appendPutFrame(file, Key("a"), Value(1), TypeRegistry());
    const qsizetype firstEnd = file.size();
    appendPutFrame(file, Key("b"), Value(2), TypeRegistry());
    appendPutFrame(file, Key("c"), Value(3), TypeRegistry());

    QByteArray badCrc = file;
    // Offset 9 lies in the number: 4 bytes of length, 3 of key and the value's type byte come
    // before its payload at 8. One flipped bit there breaks only the CRC. The third frame is
    // intact and still not listed.
    badCrc[firstEnd + 9] = char(badCrc[firstEnd + 9] ^ 1);
    FrameScan scan = scanFrames(badCrc.constData(), uint64_t(badCrc.size()));
    EXPECT_EQ(scan.frames.size(), 1u);
    EXPECT_EQ(scan.validLength, uint64_t(firstEnd));
    EXPECT_TRUE(scan.damaged);

    QByteArray badLength = file;
    // A frame of 7 bytes could not even hold its own length and CRC, which take 8.
    badLength[firstEnd] = 7;
    EXPECT_EQ(scanFrames(badLength.constData(), uint64_t(badLength.size())).validLength, uint64_t(firstEnd));

    QByteArray badKey;
    appendDeleteFrame(badKey, Key("a"));
    // Offset 4 is the key type, where only 0 (integer) and 1 (text) are known.
    badKey[4] = 2;
    // The CRC is made right again over all but its own four bytes. Otherwise the scan would stop
    // at the checksum and report damage instead of throwing for the key type.
    qToLittleEndian(crc32(badKey.constData(), std::size_t(badKey.size() - 4)), badKey.data() + badKey.size() - 4);
    try {
        scanFrames(badKey.constData(), uint64_t(badKey.size()));
        FAIL();
    } catch (const ReadError &e) {
        EXPECT_STREQ(e.what(), "Unsupported key type. Frame might be corrupted.");
    }
}

}  // namespace
}  // namespace box
