/*
 * Covers the steps from a path to a shown picture: telling network paths from local ones, decoding
 * with bounds on size, and the widget's states. An empty path or a missing file makes the widget
 * empty and sizeless; otherwise it starts with the placeholder and, once loading ends, keeps it or
 * holds the picture. Local files are looked up through a shared FileExistsCache.
 */
#include "core/widgets/menu_item_image.h"

#include "platform/file_exists_cache.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

QByteArray pngOf(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// A BMP header that claims a picture far beyond the pixel bound (its pixels are not there).
QByteArray hugeBmpHeader() {
    // The 54 bytes are the 14-byte BMP file header and the 40-byte info header, all zero until
    // set. The claimed 20000 x 20000 comes to 400 million pixels.
    QByteArray b(54, '\0');
    b[0] = 'B';
    b[1] = 'M';
    // qToLittleEndian writes BMP's byte order on any host and copes with the unaligned offsets.
    qToLittleEndian<quint32>(54, b.data() + 10);
    qToLittleEndian<quint32>(40, b.data() + 14);
    qToLittleEndian<qint32>(20000, b.data() + 18);
    qToLittleEndian<qint32>(20000, b.data() + 22);
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(24, b.data() + 28);
    return b;
}

// Runs the event loop while waiting, so a result handed back from the worker can arrive. It
// returns void because ASSERT_TRUE needs that.
void waitLoaded(MenuItemImage &image) {
    // A generous bound: the decoding worker shares the machine with other builds and tests.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !image.isLoading(); }, 30000));
}

TEST(MenuItemImage, NetworkPathsAreOnlyHttpAndHttps) {
    const std::pair<QString, bool> cases[] = {
        {"http://x/a.png", true}, {"https://x/a.png", true}, {"", false},
        {"ftp://x/a.png", false}, {"file:///a.png", false},  {"/tmp/http://a", false},
    };
    for (const auto &[path, network] : cases) EXPECT_EQ(MenuItemImage::isNetwork(path), network) << path.toStdString();
}

TEST(MenuItemImage, DecodesAt512WideAndRefusesPicturesBeyondTheBounds) {
    // 2048 is four times 512, so the height goes down by four as well, from 1024 to 256.
    EXPECT_EQ(MenuItemImage::decode(pngOf(2048, 1024)).size(), QSize(512, 256));
    EXPECT_EQ(MenuItemImage::decode(pngOf(300, 200)).size(), QSize(300, 200));  // never scaled up
    EXPECT_TRUE(MenuItemImage::decode(hugeBmpHeader()).isNull());
    EXPECT_TRUE(MenuItemImage::decode(QByteArray("not a picture")).isNull());
    EXPECT_TRUE(MenuItemImage::decode(QByteArray(MenuItemImage::kMaxDownloadBytes + 1, 'x')).isNull());
}

TEST(MenuItemImage, EmptyPathsAndMissingFilesTakeNoSpace) {
    MenuItemImage none(QString(), 120, 90);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.size(), QSize(0, 0));
    MenuItemImage missing(QStringLiteral("/nonexistent/zerbano/paneer.jpg"), 120, 90);
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(missing.size(), QSize(0, 0));
}

TEST(MenuItemImage, NetworkPathsNeverAskTheFileMemory) {
    const QString url = QStringLiteral("http://127.0.0.1:1/never.png");  // nothing listens there
    MenuItemImage image(url, 120, 90);
    EXPECT_FALSE(FileExistsCache::shared().remembers(url));
    EXPECT_TRUE(image.showsPlaceholder());
    waitLoaded(image);
    EXPECT_TRUE(image.showsPlaceholder());  // the failed fetch leaves the placeholder
    // A failed download keeps the 120 x 90 box, unlike a missing local file, which takes no space.
    EXPECT_EQ(image.size(), QSize(120, 90));
}

TEST(MenuItemImage, LocalFilesLoadOffTheUiThreadAndBrokenOnesShowThePlaceholder) {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("biryani.png"));
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    {
        // The inner scope closes both files, which writes out buffered bytes before the images
        // read them.
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pngOf(1024, 768));
        QFile g(broken);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("garbage");
    }
    MenuItemImage image(good, 160, 120);
    EXPECT_TRUE(image.showsPlaceholder());  // until the worker is done
    waitLoaded(image);
    // The picture is kept at the decoded width: 1024 comes down to 512, not to the widget's 160.
    EXPECT_EQ(image.picture().width(), 512);

    MenuItemImage bad(broken, 160, 120);
    waitLoaded(bad);
    EXPECT_TRUE(bad.showsPlaceholder());

    // Deleted after its first check: still treated as present, and shown as the placeholder.
    const QString gone = dir.filePath(QStringLiteral("gone.png"));
    {
        QFile f(gone);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pngOf(10, 10));
    }
    // This call makes the shared cache remember the file, so it has to come before the removal,
    // which goes straight to the disk and leaves the cache as it was.
    EXPECT_TRUE(FileExistsCache::shared().exists(gone));
    QFile::remove(gone);
    MenuItemImage stale(gone, 160, 120);
    EXPECT_FALSE(stale.isEmpty());
    waitLoaded(stale);
    EXPECT_TRUE(stale.showsPlaceholder());
}

}  // namespace
