// The photo pick: the folder, names, which files are shrunk and how.
#include "features/menu/menu_photos.h"

#include "core/utils/clock.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace features::menu;
using testing_support::runTask;

// Encodes a plain w x h picture in memory. The turn is handed to the writer, not applied to the
// pixels, so an 800x600 JPEG with a quarter turn is stored 800 wide and reads as 600x800 once a
// reader applies it.
QByteArray encoded(int w, int h, const char *format,
                   QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(turn);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

// Decodes the whole picture, not just its header, so cut or foreign bytes fail the expectation
// here.
QSize sizeOf(const QByteArray &bytes) {
    QImage image;
    EXPECT_TRUE(image.loadFromData(bytes));
    return image.size();
}

// Hands out one file, as the owner's pick.
class FakePicker final : public PhotoPicker {
public:
    // An empty value stands for a pick that was called off.
    std::optional<QString> file;
    QCoro::Task<std::optional<QString>> pickImage() override { co_return file; }
};

class MenuPhotosTest : public ::testing::Test {
protected:
    // The start value is in microseconds while saved names carry milliseconds:
    // 1'700'000'000'123'000 gives menu_1700000000123.
    MenuPhotosTest() : clock(1'700'000'000'123'000) {}
    // A file of exactly `size` bytes: the picture, padded after its end.
    QString pictureFile(const QString &name, QByteArray bytes, qint64 size = 0) {
        // Padding can only lengthen a file; a `size` of 0 or below the picture's own length leaves
        // the bytes as they are. The decoders stop at the picture's end, so the zeros change the
        // file size and not the image.
        if (size > bytes.size()) bytes.append(QByteArray(size - bytes.size(), '\0'));
        const QString path = dir.filePath(name);
        // A name may bring its own folder, as "a.b/dish.PNG" does, and opening the file would fail
        // if that folder did not exist.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Runs the whole pick on one path. Nothing in the fixture creates the "photos" folder, so the
    // saving code has to.
    std::optional<QString> pick(const QString &path) {
        picker.file = path;
        return runTask(pickAndSaveImage(picker, dir.filePath("photos")));
    }
    QString photos() { return dir.filePath("photos"); }

    QTemporaryDir dir;
    ScopedManualClock clock;
    FakePicker picker;
};

TEST(MenuPhotoFolder, LocalAppDataWhenSetAndNotEmpty) {
    EXPECT_EQ(menuPhotoFolder("/appdata", "/docs"), "/appdata/Zerbano/menu_images");
    EXPECT_EQ(menuPhotoFolder("", "/docs"), "/docs/menu_images");
}

// A dot in a folder name must not count, or "/home/a.b/photo" would yield ".b/photo". The last dot
// of the file name decides, the case is kept, and a name without one falls back to ".jpg".
TEST(MenuPhotoFolder, ExtensionFromTheFileNameOnly) {
    EXPECT_EQ(photoExtension("/home/a.b/photo"), ".jpg");
    EXPECT_EQ(photoExtension("/home/a.b/photo.PNG"), ".PNG");
    EXPECT_EQ(photoExtension("C:/Users/x/dish.final.webp"), ".webp");
}

// The longer side becomes 512 and the other follows with its fraction cut: 1000 * 512 / 3000 =
// 170.67 gives 170. The strip's 2 * 512 / 5000 = 0.2 would give 0, so a side is held at 1 or more.
// No result means the picture needs no shrinking or cannot be decoded.
TEST(ShrinkMenuImage, SizeCases) {
    struct Case {
        const char *label;
        QByteArray bytes;
        std::optional<QSize> result;
    } cases[] = {
        {"wide png", encoded(2000, 1000, "png"), QSize(512, 256)},
        {"tall png drops the fraction", encoded(1000, 3000, "png"), QSize(170, 512)},
        {"square jpeg", encoded(600, 600, "jpeg"), QSize(512, 512)},
        {"jpeg turned a quarter is decoded upright", encoded(800, 600, "jpeg", QImageIOHandler::TransformationRotate90),
         QSize(384, 512)},
        {"neither side above 512", encoded(400, 300, "png"), std::nullopt},
        {"exactly 512", encoded(512, 200, "jpeg"), std::nullopt},
        {"not a picture", QByteArray(300'000, 'x'), std::nullopt},
        {"a thin strip keeps a pixel", encoded(5000, 2, "png"), QSize(512, 1)},
    };
    for (const Case &c : cases) {
        const std::optional<QByteArray> out = shrinkMenuImage(c.bytes);
        // Stops the test on a mismatch, because the lines below dereference both optionals.
        ASSERT_EQ(out.has_value(), c.result.has_value()) << c.label;
        if (!out) continue;
        // These three bytes open a JPEG, so PNG sources must come out as JPEG too.
        EXPECT_TRUE(out->startsWith("\xff\xd8\xff")) << c.label;
        EXPECT_EQ(sizeOf(*out), *c.result) << c.label;
    }
}

uint32_t crc32Of(const QByteArray &bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        // Without the cast a negative char would be sign-extended and flip the upper 24 bits as
        // well.
        crc ^= uint8_t(ch);
        // The mask 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header announces `side` x `side` pixels (with a valid checksum).
QByteArray pngAnnouncing(uint32_t side) {
    QByteArray png = encoded(2, 2, "png");
    // Width sits at offset 16 and height at 20, after the 8-byte signature and the chunk's length
    // and type. Both are big-endian: 20,000 is 0x4E20, written as 00 00 4E 20.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char((side >> (24 - 8 * i)) & 0xFF);
        png[20 + i] = char((side >> (24 - 8 * i)) & 0xFF);
    }
    // The checksum covers the 4-byte chunk type and its 13 data bytes, 17 from offset 12, and is
    // stored right behind them at 29.
    const uint32_t crc = crc32Of(png.mid(12, 17));
    for (int i = 0; i < 4; ++i) png[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
    return png;
}

TEST(ShrinkMenuImage, APictureAboveTheDecodeLimitIsNotDecoded) {
    QImageReader header;
    QByteArray huge = pngAnnouncing(20'000);  // 1.6 GB decoded
    QBuffer buffer(&huge);
    buffer.open(QIODevice::ReadOnly);
    header.setDevice(&buffer);
    // Shows that the patched header is accepted with its announced size before the shrink is tried
    // on it.
    ASSERT_EQ(header.size(), QSize(20'000, 20'000)) << "the header is read";
    EXPECT_FALSE(shrinkMenuImage(huge));
}

TEST_F(MenuPhotosTest, TheShrinkThresholdIs204800Bytes) {
    const QByteArray big = encoded(1200, 900, "jpeg");
    // pictureFile cannot cut a picture down, so the exact sizes below need one that starts out
    // smaller.
    ASSERT_LT(big.size(), 204'799);
    const auto below = pick(pictureFile("below.jpg", big, 204'799));
    ASSERT_TRUE(below);
    EXPECT_EQ(*below, photos() + "/menu_1700000000123.jpg");
    EXPECT_EQ(QFileInfo(*below).size(), 204'799) << "copied unchanged";

    // Names come from the clock, so without this step both picks would ask for the same file name.
    clock->advance(1);
    const auto at = pick(pictureFile("at.jpeg", big, 204'800));
    ASSERT_TRUE(at);
    // A shrunk picture is a new JPEG and is named ".jpg", even when the source ended in ".jpeg".
    EXPECT_EQ(*at, photos() + "/menu_1700000000124.jpg");
    QFile f(*at);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(sizeOf(f.readAll()), QSize(512, 384));
}

// Both files are above the 204,800 bytes at which shrinking is tried. When that gives nothing,
// because the sides are small or the bytes are no picture, the original is copied byte for byte
// and the pick still succeeds.
TEST_F(MenuPhotosTest, LargeFilesThatCannotShrinkAreCopiedWithTheirOwnExtension) {
    const auto small = pick(pictureFile("a.b/dish.PNG", encoded(400, 300, "png"), 300'000));
    ASSERT_TRUE(small);
    EXPECT_EQ(*small, photos() + "/menu_1700000000123.PNG");
    EXPECT_EQ(QFileInfo(*small).size(), 300'000);

    clock->advance(1);
    const auto junk = pick(pictureFile("a.b/noextension", QByteArray(250'000, 'j')));
    ASSERT_TRUE(junk);
    EXPECT_EQ(*junk, photos() + "/menu_1700000000124.jpg");
    EXPECT_EQ(QFileInfo(*junk).size(), 250'000);
}

// The format forces the conversion here, not the size: 100 x 80 pixels take at most 32,000 bytes,
// far below the shrink threshold.
TEST_F(MenuPhotosTest, BmpAndTiffAreStoredAsJpeg) {
    const auto bmp = pick(pictureFile("logo.bmp", encoded(100, 80, "bmp")));
    ASSERT_TRUE(bmp);
    EXPECT_TRUE(bmp->endsWith(".jpg"));
    QFile f(*bmp);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xff\xd8\xff"));
    EXPECT_EQ(sizeOf(bytes), QSize(100, 80)) << "shrunk only when a side is above 512";

    // TIFF support is an optional Qt image plugin, so this half runs only where it is installed.
    if (QImageWriter::supportedImageFormats().contains("tiff")) {
        clock->advance(1);
        const auto tiff = pick(pictureFile("scan.tif", encoded(1024, 600, "tiff")));
        ASSERT_TRUE(tiff);
        QFile t(*tiff);
        ASSERT_TRUE(t.open(QIODevice::ReadOnly));
        EXPECT_EQ(sizeOf(t.readAll()), QSize(512, 300));
    }
}

TEST_F(MenuPhotosTest, NothingPickedOrAMissingFileGivesNone) {
    picker.file.reset();
    EXPECT_FALSE(runTask(pickAndSaveImage(picker, photos())));
    // The path is set but no file was written there, so this covers a failing read, unlike the
    // empty pick above.
    EXPECT_FALSE(pick(dir.filePath("gone.jpg")));
}

}  // namespace
