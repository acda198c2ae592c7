/*
 * Exercises ticket rasterising, from drawing on a canvas to the ESC * bytes for the printer. The
 * first tests finish a canvas or lay out a text and inspect pixels, sizes and line counts; the
 * queue tests send canvases through raster::canvasToEscStar and check job order, bytes and log.
 * The last group puts its own renderer and a hand-driven clock behind that call, so time limits
 * expire without real waiting. The strip memo and the current renderer outlive a single test, so
 * tests that change them reset them.
 */
#include "core/printer/raster_canvas.h"
#include "core/printer/raster_output.h"
#include "core/printer/rtl_strip.h"
#include "core/printer/text_painter.h"
#include "core/utils/log.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

bool dark(const QImage &img, int x, int y) {
    return qGray(img.pixel(x, y)) < 160;
}

// With a margin of 12 on a width of 576 the strokes begin at 12, 22 and so on to 562, which makes
// 56. The limit of 576 - 12 = 564 holds for a stroke's start, not its end, so the one at 562 still
// covers its full six dots.
TEST(RasterCanvas, DashedRuleStrokesStartEveryTenDots) {
    RasterCanvas canvas(576, 20);
    canvas.drawDashedRule(0, 576, 12);
    const QImage img = canvas.finish();
    QList<int> starts;
    int lastDark = -1;
    for (int x = 0; x < 576; ++x) {
        if (dark(img, x, 4) && (x == 0 || !dark(img, x - 1, 4))) starts << x;
        if (dark(img, x, 4)) lastDark = x;
    }
    ASSERT_EQ(starts.size(), 56);
    EXPECT_EQ(starts.first(), 12);
    EXPECT_EQ(starts.at(1), 22);
    EXPECT_EQ(starts.last(), 562);
    EXPECT_EQ(lastDark, 567);  // the last stroke runs past the limit of 564
    EXPECT_FALSE(dark(img, 300, 10));
}

TEST(RasterCanvas, DoubleRuleIsTwoLinesAtOneAndFive) {
    RasterCanvas canvas(384, 12);
    canvas.drawDoubleRule(2, 384, 14);
    const QImage img = canvas.finish();
    // A line at height 2 + 1 = 3 lies on the border of rows 2 and 3, so either row may carry it;
    // the same goes for 2 + 5 = 7 and rows 6 and 7.
    EXPECT_TRUE(dark(img, 100, 2) || dark(img, 100, 3));
    EXPECT_TRUE(dark(img, 100, 6) || dark(img, 100, 7));
    EXPECT_FALSE(dark(img, 100, 0));
    EXPECT_FALSE(dark(img, 100, 5) && dark(img, 100, 4) && dark(img, 100, 3) && dark(img, 100, 2));
    EXPECT_FALSE(dark(img, 10, 3));
    EXPECT_FALSE(dark(img, 372, 3));
}

TEST(RasterCanvas, RefusesAnAbsurdHeight) {
    EXPECT_THROW(RasterCanvas(576, RasterCanvas::kMaxHeight + 1), std::invalid_argument);
    EXPECT_THROW(RasterCanvas(576, 0), std::invalid_argument);
    EXPECT_EQ(RasterCanvas(576, 10.2).height(), 11);
}

TEST(TextPainter, LineLimitCutsWithTwoDots) {
    const QString longName = QStringLiteral("PANEER BUTTER MASALA WITH EXTRA CHEESE AND GARLIC NAAN ON THE SIDE");
    TextPainter free(longName, true, 30);
    free.layout(200);
    TextPainter limited(longName, true, 30, 1);
    limited.layout(200);
    EXPECT_GT(free.lineCount(), 1);
    EXPECT_EQ(limited.lineCount(), 1);
    EXPECT_TRUE(limited.shownText().endsWith(".."));
    EXPECT_LE(limited.width(), 200);
    EXPECT_LT(limited.height(), free.height());
    TextPainter fits(QStringLiteral("TEA"), false, 22, 1);
    fits.layout(200);
    EXPECT_EQ(fits.shownText(), "TEA");
}

TEST(TextPainter, LineBreaksInTheTextStartNewLines) {
    TextPainter footer(QStringLiteral("Thank you!\nVisit again"), false, 22);
    footer.layout(500);
    EXPECT_EQ(footer.lineCount(), 2);
}

TEST(TextPainter, SizeIsInDots) {
    TextPainter small(QStringLiteral("Hg"), false, 20);
    TextPainter big(QStringLiteral("Hg"), false, 40);
    small.layout(500);
    big.layout(500);
    EXPECT_NEAR(big.height() / small.height(), 2.0, 0.15);
    EXPECT_GT(small.height(), 18);
    EXPECT_LT(small.height(), 30);
}

TEST(RasterQueue, JobsFinishInTheOrderAsked) {
    QStringList finished;
    bool bothDone = false;
    QEventLoop loop;
    // The name is taken by value because it must live on in the coroutine after the call returns.
    // The captures live in the lambda object, so job has to stay in scope until both coroutines
    // have ended.
    auto job = [&](QString name, int height) -> QCoro::Task<> {
        co_await raster::canvasToEscStar(RasterCanvas(576, height));
        finished << name;
        if (finished.size() == 2) {
            bothDone = true;
            loop.quit();
        }
    };
    job("big", 6000);
    job("small", 8);
    // Had both jobs ended already, loop.quit() would have come before exec() and been lost, and
    // the loop would never return.
    if (!bothDone) loop.exec();
    EXPECT_EQ(finished, (QStringList{"big", "small"}));
}

TEST(RasterQueue, BandsOfADrawnCanvas) {
    LogCapture log;
    RasterCanvas canvas(384, 30);
    canvas.painter().fillRect(QRectF(0, 0, 384, 1), Qt::black);
    const QByteArray bytes = testing_support::runTask(raster::canvasToEscStar(std::move(canvas)));
    // Thirty rows need two bands of 24. Each band takes 384 columns of 3 bytes plus 6 bytes around
    // them, 1158 together, between 3 bytes at the start and 2 at the end.
    ASSERT_EQ(bytes.size(), 3 + 2 * 1158 + 2);
    // Byte 8 is the first column's top byte, after 3 opening bytes and 5 of band command; 0x80
    // sets just its highest dot, the one row painted.
    EXPECT_EQ(bytes.at(8), char(0x80));
    EXPECT_TRUE(log.contains(QString::fromUtf8("[Raster] toImage 384x30\u2026")));
    EXPECT_TRUE(log.contains("[Raster] toImage 384x30 done"));
}

TEST(RtlStrip, MemoisedAndBoundedByThePaper) {
    rtl_strip::clearMemo();
    const QString name = QString::fromUtf8("\u062f\u062c\u0627\u062c \u0645\u0634\u0648\u064a");
    LogCapture log;
    const QImage a = testing_support::runTask(rtl_strip::strip(name, 576, 22));
    const QImage b = testing_support::runTask(rtl_strip::strip(QStringLiteral("  ") + name, 576, 22));
    // One finished render for two calls shows that the second came from the memo, and that leading
    // spaces make no difference to the lookup.
    EXPECT_EQ(log.lines().filter("done").size(), 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.width() % 8, 0);
    EXPECT_EQ(rtl_strip::memoSize(), 1);
    int darkDots = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) darkDots += dark(a, x, y);
    EXPECT_GT(darkDots, 50);

    const QString tooLong = name.repeated(30);
    for (int dots : {576, 384}) {
        const QImage cut = testing_support::runTask(rtl_strip::strip(tooLong, dots, 26, true));
        EXPECT_LE(cut.width(), dots - 8);
        EXPECT_GE(cut.width(), dots - 40);
    }
}

TEST(RtlStrip, MemoIsEmptiedWhenFull) {
    rtl_strip::clearMemo();
    for (int i = 0; i < rtl_strip::kMemoLimit; ++i)
        testing_support::runTask(rtl_strip::strip(QString::number(i), 384, 10));
    EXPECT_EQ(rtl_strip::memoSize(), 400);
    // One more new text clears the full memo and is then its single entry, so the size drops from
    // 400 to 1.
    testing_support::runTask(rtl_strip::strip(QStringLiteral("x"), 384, 10));
    EXPECT_EQ(rtl_strip::memoSize(), 1);
}

}  // namespace

#include "core/printer/escstar_bands.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"

namespace {

// A renderer that hangs on its first renders or reads, or reads back nothing.
class SlowRenderer : public raster::Renderer {
public:
    int slowRenders = 0;
    bool slowReads = false;
    bool nothingBack = false;
    int renders = 0;

    QCoro::Task<QImage> render(QImage picture) override {
        // The count goes up even for a render that hangs. With slowRenders = 1 the first call
        // waits far longer than these tests move the clock, and the second returns at once.
        if (renders++ < slowRenders) co_await async::delay(3'600'000);
        co_return picture;
    }
    QCoro::Task<QByteArray> readPixels(QImage image) override {
        if (slowReads) co_await async::delay(3'600'000);
        if (nothingBack) co_return QByteArray();
        co_return escstar::rgbaBytes(image);
    }
};

// The tests hand over a bare pointer to renderer_, so TearDown withdraws it before the member is
// destroyed. Time stands still until a test advances clock_.
class RasterRendererFixture : public ::testing::Test {
protected:
    void SetUp() override { raster::setRenderer(&renderer_); }
    void TearDown() override { raster::setRenderer(nullptr); }

    struct Job {
        bool done = false;
        QByteArray bytes;
        QString error;
        int timeoutSeconds = 0;
    };
    // Writes into a Job owned by the test, which must outlive the coroutine. Errors are stored
    // rather than passed on, because nobody awaits the returned task.
    static QCoro::Task<> start(Job *job) {
        try {
            job->bytes = co_await raster::canvasToEscStar(RasterCanvas(8, 8));
        } catch (const raster::RasterTimeout &e) {
            job->error = QString::fromUtf8(e.what());
            job->timeoutSeconds = e.seconds();
        } catch (const std::exception &e) {
            job->error = QString::fromUtf8(e.what());
        }
        job->done = true;
    }
    // Runs the event loop until the job ends (the packing runs on a pool thread).
    static void waitFor(const Job &job) {
        testing_support::waitUntil([&job] { return job.done; });
    }

    SlowRenderer renderer_;
    ScopedManualClock clock_;
    LogCapture log_;
};

TEST_F(RasterRendererFixture, TimedOutRenderLetsTheNextJobRun) {
    renderer_.slowRenders = 1;
    Job first, second;
    start(&first);
    start(&second);
    testing_support::drainEvents();
    EXPECT_FALSE(first.done);
    EXPECT_EQ(renderer_.renders, 1);  // the second waits for its turn
    // The limit is 15,000 ms: one millisecond short of it the first job still waits, and the next
    // step ends it and frees the turn for the second.
    clock_->advance(14'999);
    testing_support::drainEvents();
    EXPECT_FALSE(first.done);
    clock_->advance(1);
    waitFor(second);
    ASSERT_TRUE(first.done && second.done);
    EXPECT_EQ(first.error, "GPU raster timed out");
    EXPECT_EQ(first.timeoutSeconds, 15);
    EXPECT_TRUE(
        log_.contains(QString::fromUtf8("[Raster] toImage 8x8 TIMED OUT after 15s \u2014 raster thread unresponsive")));
    EXPECT_TRUE(second.error.isEmpty());
    EXPECT_EQ(second.bytes.size(), 3 + 6 + 3 * 8 + 2);
}

TEST_F(RasterRendererFixture, TimedOutReadbackFailsTheJob) {
    renderer_.slowReads = true;
    Job job;
    start(&job);
    testing_support::drainEvents();
    clock_->advance(15'000);
    waitFor(job);
    EXPECT_EQ(job.error, "GPU readback timed out");
    EXPECT_TRUE(
        log_.contains(QString::fromUtf8("[Raster] readback 8x8 TIMED OUT after 15s \u2014 GPU readback unresponsive")));
}

TEST_F(RasterRendererFixture, EmptyReadbackFailsTheJob) {
    renderer_.nothingBack = true;
    Job job;
    start(&job);
    waitFor(job);
    EXPECT_EQ(job.error, "GPU raster readback returned null");
    EXPECT_TRUE(log_.contains("[Raster] toImage 8x8 FAILED: null readback (GPU context lost?)"));
}

}  // namespace
