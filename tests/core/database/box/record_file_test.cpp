#include "core/database/box/record_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace box::record_file {
namespace {

constexpr char kMark[4] = {'T', 'E', 'S', 'T'};
constexpr uint8_t kNote = 1;
constexpr uint8_t kCover = 2;

void note(QByteArray &out, uint32_t n) {
    append(out, kNote, [&] { putU32(out, n); });
}

struct Taken {
    std::vector<uint32_t> notes;
    bool first = false;
    bool operator==(const Taken &) const = default;
};

// What the reader hands on, a write at a time, from a file of `bytes`; none for a file of another
// mark or version.
std::optional<std::vector<Taken>> writesOf(const QByteArray &bytes, std::optional<Cover> &covered) {
    QTemporaryDir dir;
    const QString path = dir.filePath("notes");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    std::vector<Taken> writes;
    const bool readable = forEachWrite<uint32_t>(
        path, kMark, 1, QStringLiteral("Test"), kCover, covered,
        [](uint8_t kind, ByteReader &in) {
            if (kind != kNote) throw ReadError("unknown record");
            return in.u32();
        },
        [&](std::vector<uint32_t> &write, bool first) { writes.push_back({write, first}); });
    if (!readable) return std::nullopt;
    return writes;
}

TEST(RecordFile, WritesComeWholeAtTheirCoverAndACutShortWriteIsDropped) {
    QByteArray bytes = header(kMark, 1);
    note(bytes, 1);
    note(bytes, 2);
    appendCover(bytes, kCover, 100, 7);
    appendCover(bytes, kCover, 100, 7);  // a write of nothing
    note(bytes, 3);
    appendCover(bytes, kCover, 160, 9);
    note(bytes, 4);  // no cover follows: the write was cut short

    std::optional<Cover> covered;
    const auto writes = writesOf(bytes, covered);
    ASSERT_TRUE(writes);
    EXPECT_EQ(*writes, (std::vector<Taken>{{{1, 2}, true}, {{}, false}, {{3}, false}}));
    ASSERT_TRUE(covered);
    EXPECT_EQ(covered->boxLength, 160u);
    EXPECT_EQ(covered->boxDigest, 9u);
    EXPECT_EQ(covered->records, 6u);  // the last cover was the sixth record
}

TEST(RecordFile, ADamagedRecordEndsTheFileAndAnotherMarkIsNoFile) {
    QByteArray bytes = header(kMark, 1);
    note(bytes, 1);
    appendCover(bytes, kCover, 10, 1);
    note(bytes, 2);
    appendCover(bytes, kCover, 20, 2);
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x5a);  // the second cover's CRC

    std::optional<Cover> covered;
    auto writes = writesOf(bytes, covered);
    ASSERT_TRUE(writes);
    EXPECT_EQ(*writes, (std::vector<Taken>{{{1}, true}}));
    EXPECT_EQ(covered->boxLength, 10u);

    // A record of a kind the reader does not know ends the file as well.
    QByteArray unknown = header(kMark, 1);
    note(unknown, 1);
    appendCover(unknown, kCover, 10, 1);
    append(unknown, 9, [] {});
    appendCover(unknown, kCover, 20, 2);
    covered.reset();
    writes = writesOf(unknown, covered);
    ASSERT_TRUE(writes);
    EXPECT_EQ(writes->size(), 1u);
    EXPECT_EQ(covered->boxLength, 10u);

    QByteArray otherVersion = header(kMark, 2);
    appendCover(otherVersion, kCover, 10, 1);
    covered.reset();
    EXPECT_FALSE(writesOf(otherVersion, covered));
    EXPECT_FALSE(covered);
}

}  // namespace
}  // namespace box::record_file
