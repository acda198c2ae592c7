/*
 * Covers the bill logo from download to printable bands. LogoCache fetches a link from a fake HTTP
 * server and keeps the picture on disk beside the link it came from; bill_logo decodes, scales and
 * turns it into band commands. The fixture points the cache at a temporary folder and empties both
 * layers around each test, so request counts and file lists start from zero. Failures at any
 * tested stage give no logo instead of an error.
 */
#include "band_reader.h"
#include "core/printer/bill_logo.h"
#include "core/printer/logo_cache.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "fake_http_server.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ARGB32 keeps the alpha channel, which the transparency test relies on.
QByteArray png(int w, int h, QColor fill = Qt::black) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(fill);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

class LogoFixture : public ::testing::Test {
protected:
    // The variable is redirected before clear() runs, so the clearing hits the temporary folder
    // and not the user's own cache.
    void SetUp() override {
        previous_ = qEnvironmentVariable("LOCALAPPDATA");
        qputenv("LOCALAPPDATA", root_.path().toUtf8());
        testing_support::runTask(LogoCache::clear());
        bill_logo::forget();
    }
    // The reverse order of SetUp: clear first, while the variable still points to the temporary
    // folder, and restore it last.
    void TearDown() override {
        testing_support::runTask(LogoCache::clear());
        bill_logo::forget();
        qputenv("LOCALAPPDATA", previous_.toUtf8());
    }
    QStringList cachedFiles() const { return QDir(LogoCache::folder()).entryList(QDir::Files); }

    QTemporaryDir root_;
    QString previous_;
    FakeHttpServer server_;
};

TEST_F(LogoFixture, FolderFollowsTheLocalAppDataVariable) {
    EXPECT_EQ(LogoCache::folder(), root_.path() + "/Zerbano/branding");
}

// A missing link and one of blanks are treated alike: no request goes out and even the cache
// folder is not created.
TEST_F(LogoFixture, BlankLinkTouchesNothing) {
    for (std::optional<QString> link : {std::optional<QString>(), std::optional<QString>("   ")})
        EXPECT_FALSE(testing_support::runTask(LogoCache::get(link)));
    EXPECT_EQ(server_.requests, 0);
    EXPECT_FALSE(QDir(LogoCache::folder()).exists());
}

// The 404 has a body and the 200 has none, so neither a body nor a good status is enough by
// itself. Two requests show that a failure is not remembered.
TEST_F(LogoFixture, ErrorStatusOrEmptyBodyWritesNothing) {
    server_.status = 404;
    server_.body = "missing";
    EXPECT_FALSE(testing_support::runTask(LogoCache::get(server_.url())));
    server_.status = 200;
    server_.body.clear();
    EXPECT_FALSE(testing_support::runTask(LogoCache::get(server_.url())));
    EXPECT_EQ(server_.requests, 2);
    EXPECT_TRUE(cachedFiles().isEmpty());
}

// The link is trimmed before use, as logo.src shows, so the padded and the plain form hit the same
// cached copy.
TEST_F(LogoFixture, FetchedOnceThenServedFromDisk) {
    server_.body = png(10, 10);
    const auto file = testing_support::runTask(LogoCache::get(" " + server_.url() + " "));
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, LogoCache::folder() + "/logo.bin");
    QFile src(LogoCache::folder() + "/logo.src");
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    EXPECT_EQ(src.readAll(), server_.url().toUtf8());
    EXPECT_EQ(testing_support::runTask(LogoCache::get(server_.url())), file);
    EXPECT_EQ(server_.requests, 1);
}

// logo.src is still there and still matches, but without the picture itself it does not count as a
// hit.
TEST_F(LogoFixture, DeletedCopyIsFetchedAgain) {
    server_.body = png(10, 10);
    const auto file = testing_support::runTask(LogoCache::get(server_.url()));
    ASSERT_TRUE(file);
    ASSERT_TRUE(QFile::remove(*file));
    EXPECT_EQ(testing_support::runTask(LogoCache::get(server_.url())), file);
    EXPECT_TRUE(QFile::exists(*file));
    EXPECT_EQ(server_.requests, 2);
}

// The cache is filled by hand, and logo.src must equal the requested link for the copy to be used.
TEST_F(LogoFixture, OfflineButCachedFileOfTheSameLinkStillPrints) {
    QDir().mkpath(LogoCache::folder());
    QFile bin(LogoCache::folder() + "/logo.bin"), src(LogoCache::folder() + "/logo.src");
    ASSERT_TRUE(bin.open(QIODevice::WriteOnly) && src.open(QIODevice::WriteOnly));
    bin.write(png(4, 4));
    src.write("http://127.0.0.1:1/offline.png");
    // Closed so that the written bytes are on disk before the cache reads them.
    bin.close();
    src.close();
    EXPECT_TRUE(testing_support::runTask(LogoCache::get("http://127.0.0.1:1/offline.png")));
    EXPECT_EQ(server_.requests, 0);
}

TEST_F(LogoFixture, TimeoutAndForeignSchemesGiveNoLogo) {
    LogCapture log;
    EXPECT_FALSE(testing_support::runTask(LogoCache::get("file:///etc/passwd")));
    EXPECT_TRUE(log.contains("LogoCache: fetch failed (not an http or https link)"));

    ScopedManualClock clock;
    server_.silent = true;
    // The outer optional tells whether the fetch has finished, the inner one whether it gave a
    // logo.
    std::optional<std::optional<QString>> result;
    // The lambda is kept in a variable because its coroutine reaches the captures through the
    // lambda object, which has to outlive it.
    auto body = [&]() -> QCoro::Task<> { result = co_await LogoCache::get(server_.url()); };
    QCoro::Task<> running = body();
    // The request must have reached the silent server before the clock moves, so that the timeout
    // hits a fetch in progress.
    for (int i = 0; i < 20 && server_.requests == 0; ++i) testing_support::drainEvents();
    EXPECT_FALSE(result.has_value());
    clock->advance(LogoCache::kFetchTimeoutMs);
    testing_support::drainEvents();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_TRUE(
        log.contains(QString::fromUtf8("LogoCache: fetch failed (timed out after 4 s) \u2014 printing without logo")));
    EXPECT_TRUE(cachedFiles().isEmpty());
}

// The 2:1 picture is scaled to the width allowed for the paper, 440 or 300 dots, and its height
// follows: 220 or 150. Bytes that are no picture give an empty result.
TEST(BillLogoDecode, FitsThePaperKeepingProportions) {
    const QByteArray wide = png(1000, 500);
    const auto on80 = bill_logo::decode(wide, bill_logo::maxWidthFor(80));
    const auto on58 = bill_logo::decode(wide, bill_logo::maxWidthFor(58));
    ASSERT_TRUE(on80 && on58);
    EXPECT_EQ(on80->size(), QSize(440, 220));
    EXPECT_EQ(on58->size(), QSize(300, 150));
    EXPECT_EQ(on80->format(), QImage::Format_Grayscale8);
    EXPECT_FALSE(bill_logo::decode("not a picture", 460));
}

// Qt::transparent is black with zero alpha, so dropping the alpha without laying it over white
// would print a black square.
TEST(BillLogoDecode, TransparencyBecomesWhitePaper) {
    const auto img = bill_logo::decode(png(8, 8, Qt::transparent), 460);
    ASSERT_TRUE(img);
    EXPECT_EQ(qGray(img->pixel(3, 3)), 255);
}

// One byte over the limit, the smallest body that must be refused.
TEST_F(LogoFixture, OversizedDownloadIsRefusedBeforeItReachesTheDisk) {
    LogCapture log;
    server_.body = QByteArray(LogoCache::kMaxDownloadBytes + 1, 'x');
    EXPECT_FALSE(testing_support::runTask(LogoCache::get(server_.url())));
    EXPECT_TRUE(log.contains("LogoCache: fetch failed (logo larger than 5 MB)"));
    EXPECT_TRUE(cachedFiles().isEmpty());
}

// Black at alpha 128 over white gives 255 - 128 = 127, which is below 128 and prints; 140 stays
// white and 127 prints. A column takes three bytes for 24 dots, top dot in the highest bit, so a
// black first row reads 800000. The four columns start after eight bytes of commands.
TEST(BillLogoBands, AlphaIsLaidOverWhiteAndThresholdIs128) {
    // transparent, half-transparent black, grey 140, grey 127
    const QByteArray rgba = QByteArray::fromHex("00000000 00000080 8c8c8cff 7f7f7fff");
    const QByteArray bands = bill_logo::bandsSync(rgba, 4, 1);
    EXPECT_EQ(bands.mid(8, 12), QByteArray::fromHex("000000 800000 000000 800000"));
}

TEST_F(LogoFixture, BandsFollowThePaperWidth) {
    server_.body = png(1000, 500);
    const auto wide = testing_support::runTask(bill_logo::loadBands(server_.url(), 80));
    ASSERT_TRUE(wide);
    QList<BandRun> runs = readBandRuns(*wide);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].width, 440);
    // 220 rows fill nine bands of 24 and leave 4 rows, which need a tenth.
    EXPECT_EQ(runs[0].bands, 220 / 24 + 1);
    EXPECT_EQ(testing_support::runTask(bill_logo::loadBands(server_.url(), 80)), wide);
    const auto narrow = testing_support::runTask(bill_logo::loadBands(server_.url(), 58));
    ASSERT_TRUE(narrow);
    EXPECT_EQ(readBandRuns(*narrow)[0].width, 300);
    // One download serves both papers; the narrow bands are made from the stored picture.
    EXPECT_EQ(server_.requests, 1);
}

// The server answers with a good status and a body, so the page is caught only because it does not
// decode as a picture.
TEST_F(LogoFixture, BrokenLogoFileMeansNoLogo) {
    server_.body = "<html>not a logo</html>";
    EXPECT_FALSE(testing_support::runTask(bill_logo::loadBands(server_.url(), 80)));
}

}  // namespace
