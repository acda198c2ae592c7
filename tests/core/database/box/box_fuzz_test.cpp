/*
 * Feeds randomly damaged bytes to the value reader and to the opening of a box. The first test
 * changes or cuts an encoded value; the second spoils the inside of a frame and then repairs its
 * checksum. Fixed seeds make a failing round come back on the next run. An exception of another
 * type is not caught and fails the test.
 */
#include "box_fixture.h"

#include <QtEndian>

#include <random>

// Damaged and foreign bytes never crash a reader: each read ends in a value or in ReadError.
namespace box::testing {
namespace {

// Nests a map, a record, raw bytes and typed lists, so that changes hit many kinds of length,
// count and type byte.
QByteArray sampleValueBytes(const TypeRegistry &types) {
    const Dish dosa{"Dosa", 80, DateTime::utc(2024, 1, 1), {}};
    const Value value(ValueList{
        Value(ValueMap{{Value("k"), Value(QStringList{"a", "bc"})},
                       {Value(int64_t(1)), Value(std::vector<double>{1.5})}}),
        Value(std::make_shared<const RecordBody>(DishAdapter::write(dosa))),
        Value(QByteArray("\x00\x01", 2)),
        Value(std::vector<bool>{true, false}),
    });
    QByteArray out;
    writeValue(out, value, types);
    return out;
}

TEST(BoxFuzz, MutatedValuesReadOrFailCleanly) {
    TypeRegistry types;
    types.registerAdapter<DishAdapter>();
    const QByteArray original = sampleValueBytes(types);
    std::mt19937 random(20241217);
    int failures = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes = original;
        const int changes = 1 + int(random() % 4);
        for (int c = 0; c < changes; ++c) bytes[qsizetype(random() % uint32_t(bytes.size()))] = char(random());
        // Each seventh round also cuts the bytes to a random length, which can be 0 but is always
        // shorter than the original.
        if (round % 7 == 0) bytes.truncate(qsizetype(random() % uint32_t(bytes.size())));
        ByteReader in(bytes.constData(), std::size_t(bytes.size()));
        try {
            readValue(in, types);
        } catch (const ReadError &) {
            ++failures;
        }
    }
    EXPECT_GT(failures, 0);  // the mutations did reach the checks
}

TEST_F(BoxTest, FramesWithRightCrcsAndWrongInsidesNeverCrashTheOpen) {
    QByteArray frame;
    appendRecordFrame(frame, "d1", DishAdapter::write(Dish{"Dosa", 80, DateTime::utc(2024, 1, 1), {}}),
                      store_->types());
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        QByteArray bad = frame;
        // Offsets run from 4 to size - 5, which spares the frame length in front and the CRC at
        // the end.
        for (int c = 0; c < 3; ++c) bad[4 + qsizetype(random() % uint32_t(bad.size() - 8))] = char(random());
        // Without a matching CRC the scan would stop at the checksum and the spoiled inside would
        // not be looked at.
        qToLittleEndian(crc32(bad.constData(), std::size_t(bad.size() - 4)), bad.data() + bad.size() - 4);
        store_.reset();
        writeBytes("fuzz.box", bad);
        store_ = makeStore();
        try {
            // Opening may succeed, since some changes still leave a readable dish; only a failed
            // open has more to check.
            dishes("fuzz");
        } catch (const BoxError &e) {
            EXPECT_EQ(e.boxName(), "fuzz");
            EXPECT_EQ(bytes("fuzz.box"), bad);  // a failed open keeps the file as it was
        }
    }
}

}  // namespace
}  // namespace box::testing
