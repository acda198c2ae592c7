// The demo video map: decoding the cache, the notifier's cache-then-cloud load, the founder
// page's upload and removal outcomes.
#include "features/help/demo_video_config.h"
#include "features/help/founder_demo_model.h"

#include "cloud/value/error.h"
#include "core/utils/result.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace features::help;
using testing_support::drainEvents;
using testing_support::runTask;

namespace {

// Follows the demo video map from its JSON text, through the notifier that loads it, to the
// founder page's upload and removal flows. FakeSource and FakeGateway supply coroutine lambdas
// that read the fake's fields on each call, so a test changes a field and the next call behaves
// differently. Work that starts by itself, such as the load a new DemoVideoConfig begins, is moved
// on with drainEvents; flows with a result are run to their end with runTask. The flows return the
// text shown to the user, and that text is what the tests compare.
TEST(DemoVideoDecoding, AcceptsObjectsAndNullAndRefusesOtherShapesWhole) {
    struct Case {
        const char *json;
        bool throws;
        size_t entries;
    };
    // A null document is an empty map, while a null entry or one without a url still counts as an
    // entry, hence 2 in the fourth row. One entry of the wrong shape refuses everything, even
    // beside a valid "menu".
    const Case cases[] = {
        {"{}", false, 0},
        {"null", false, 0},
        {R"({"menu":{"url":"https://v/m.mp4","title":"Menu — how to"}})", false, 1},
        {R"({"menu":null,"kot":{"title":"only a title"}})", false, 2},
        {R"([{"url":"https://v/m.mp4"}])", true, 0},
        {R"({"menu":"https://v/m.mp4"})", true, 0},
        {R"({"menu":{"url":"https://v/m.mp4"},"kot":"text"})", true, 0},
        {"not json", true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        if (c.throws) {
            EXPECT_ANY_THROW(decodeDemoVideos(QString::fromUtf8(c.json)));
        } else {
            EXPECT_EQ(decodeDemoVideos(QString::fromUtf8(c.json)).size(), c.entries);
        }
    }
}

TEST(DemoVideoDecoding, AnEntryWithoutUrlIsNoVideoAndAnEmptyTitleReadsHowToUse) {
    const DemoVideoMap map =
        decodeDemoVideos(QStringLiteral(R"({"menu":{"url":"https://v/m.mp4","title":""},"kot":{"title":"KOT"}})"));
    ASSERT_NE(videoOf(map, QStringLiteral("menu")), nullptr);
    EXPECT_EQ(sheetTitle(*videoOf(map, QStringLiteral("menu"))), QStringLiteral("How to use"));
    EXPECT_EQ(videoOf(map, QStringLiteral("kot")), nullptr);
    EXPECT_EQ(videoOf(map, QStringLiteral("reports")), nullptr);
    // The cache text reads back as the same map.
    EXPECT_EQ(decodeDemoVideos(demoVideosJson(map)), map);
}

// Plays both the cloud and the cache for one notifier. The lambdas keep a pointer to this object,
// so it has to outlive the DemoVideoConfig built from it; each test declares it first.
struct FakeSource {
    QString cache;
    bool cacheFails = false;
    DemoVideoMap cloud;
    bool fetchFails = false;
    testing_support::Gate gate;
    bool gated = false;
    // Lets a test prove that the cache was left alone, which comparing its text could not show if
    // the same text were written again.
    int writes = 0;

    DemoVideoSource source() {
        return {[this]() -> QCoro::Task<DemoVideoMap> {
                    // Holds the fetch back so a test can look at the state while only the cache
                    // has been read.
                    if (gated) co_await gate.wait();
                    if (fetchFails) throw std::runtime_error("offline");
                    co_return DemoVideoMap(cloud);
                },
                [this]() -> QCoro::Task<QString> {
                    if (cacheFails) throw std::runtime_error("box unreadable");
                    co_return QString(cache);
                },
                [this](QString json) -> QCoro::Task<void> {
                    ++writes;
                    cache = json;
                    co_return;
                }};
    }
};

const DemoVideoMap kMenuVideo{{QStringLiteral("menu"), {QStringLiteral("https://v/menu.mp4"), QStringLiteral("Menu")}}};

TEST(DemoVideoConfigTest, ShowsTheCacheAtOnceThenReplacesItWithTheCloudsMapAndRewritesTheCache) {
    FakeSource fake;
    fake.cache = demoVideosJson(kMenuVideo);
    // Set before the notifier is built, because its constructor starts the load.
    fake.gated = true;
    fake.cloud = {{QStringLiteral("kot"), {QStringLiteral("https://v/kot.mp4"), QStringLiteral("KOT")}}};
    DemoVideoConfig config(fake.source());
    drainEvents();
    // The fetch is still waiting at the gate, so this map can only come from the cache.
    EXPECT_EQ(config.state(), kMenuVideo);
    fake.gate.release();
    drainEvents();
    // The cloud's map replaces the cached one and is not merged with it: "menu" is gone and only
    // "kot" remains.
    EXPECT_EQ(config.state(), fake.cloud);
    EXPECT_EQ(decodeDemoVideos(fake.cache), fake.cloud);
}

TEST(DemoVideoConfigTest, AFailedReadLeavesTheMapAndTheCacheAndABadCacheIsIgnored) {
    FakeSource fake;
    fake.cache = demoVideosJson(kMenuVideo);
    fake.fetchFails = true;
    DemoVideoConfig config(fake.source());
    drainEvents();
    // The failed fetch throws inside the load, which must keep the cached map and write nothing
    // back.
    EXPECT_EQ(config.state(), kMenuVideo);
    EXPECT_EQ(fake.writes, 0);

    FakeSource broken;
    // Valid JSON but an array, so decoding it throws; the load has to go on to the cloud all the
    // same.
    broken.cache = QStringLiteral("[1,2]");
    broken.cloud = kMenuVideo;
    DemoVideoConfig fresh(broken.source());
    drainEvents();
    EXPECT_EQ(fresh.state(), kMenuVideo);  // the cloud's map still arrives
    // A removal in the cloud empties the map on the next refresh.
    broken.cloud.clear();
    runTask(fresh.refresh());
    EXPECT_TRUE(fresh.state().empty());
    // An empty map from the cloud is a real answer and overwrites the cache, unlike a failed read,
    // which leaves it as it was.
    EXPECT_EQ(broken.cache, QStringLiteral("{}"));
}

// Answers for the file picker and the server. Upload, set and remove log their call before they
// answer or throw, so calls also shows the attempts that were refused.
struct FakeGateway {
    // Resetting this to no value makes the upload report a file that could not be read.
    std::optional<QString> uploaded = QStringLiteral("https://files/app_config/demo_videos/kot.mp4");
    bool uploadThrowsCloud = false;
    bool uploadThrowsOther = false;
    bool setAnswer = true;
    bool removeAnswer = true;
    QStringList calls;

    DemoVideoGateway gateway() {
        return {[]() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("/tmp/x.mp4"); },
                [this](QString key, QString path) -> QCoro::Task<std::optional<QString>> {
                    calls << QStringLiteral("upload %1 %2").arg(key, path);
                    if (uploadThrowsCloud) throw cloud::Error(cloud::ErrorCode::PermissionDenied, "not the maker");
                    if (uploadThrowsOther) throw std::runtime_error("disk gone");
                    co_return uploaded;
                },
                [this](QString key, QString title, QString url) -> QCoro::Task<utils::Result<>> {
                    calls << QStringLiteral("set %1|%2|%3").arg(key, title, url);
                    if (setAnswer) co_return utils::Result<>();
                    // The first text is the one the user sees; "refused" appears in none of the
                    // expected messages.
                    co_return utils::Failure{QStringLiteral("Saved the file but config write failed."), "refused"};
                },
                [this](QString key) -> QCoro::Task<utils::Result<>> {
                    calls << QStringLiteral("remove ") + key;
                    if (removeAnswer) co_return utils::Result<>();
                    co_return utils::Failure{QStringLiteral("Remove failed."), "refused"};
                }};
    }
};

TEST(FounderDemoFlows, UploadOutcomesAndTheirMessages) {
    // Shared by all the blocks below, so the final check of 1 proves that only the successful
    // upload refreshed the map.
    int refreshes = 0;
    auto refresh = [&refreshes]() -> QCoro::Task<> {
        ++refreshes;
        co_return;
    };
    {
        FakeGateway fake;
        EXPECT_EQ(runTask(uploadDemoVideo(fake.gateway(), "kot", "KOT / Printers", "/tmp/x.mp4", refresh)),
                  QStringLiteral("KOT / Printers demo uploaded ✓"));
        // Call 0 is the upload and call 1 records its link under the label plus "— how to". If the
        // second call were absent, value(1) would give an empty string and fail the comparison
        // without an index error.
        EXPECT_EQ(fake.calls.value(1),
                  QStringLiteral("set kot|KOT / Printers — how to|https://files/app_config/demo_videos/kot.mp4"));
        EXPECT_EQ(refreshes, 1);
    }
    {
        FakeGateway fake;
        fake.uploaded.reset();
        EXPECT_EQ(runTask(uploadDemoVideo(fake.gateway(), "menu", "Menu", "/tmp/gone.mp4", refresh)),
                  QStringLiteral("Could not read the selected file."));
        // The flow stops after the upload, so no entry is written for a file that was never sent.
        EXPECT_EQ(fake.calls.size(), 1);  // nothing recorded
    }
    {
        FakeGateway fake;
        fake.setAnswer = false;
        EXPECT_EQ(runTask(uploadDemoVideo(fake.gateway(), "menu", "Menu", "/tmp/x.mp4", refresh)),
                  QStringLiteral("Saved the file but config write failed."));
    }
    {
        FakeGateway fake;
        // For a cloud error the message shows the code, permission-denied, and not the error's own
        // text.
        fake.uploadThrowsCloud = true;
        EXPECT_EQ(runTask(uploadDemoVideo(fake.gateway(), "menu", "Menu", "/tmp/x.mp4", refresh)),
                  QStringLiteral("Upload failed: permission-denied"));
        // Switched off first, because the fake tests this flag before the other one and would
        // throw the cloud error again.
        fake.uploadThrowsCloud = false;
        fake.uploadThrowsOther = true;
        EXPECT_EQ(runTask(uploadDemoVideo(fake.gateway(), "menu", "Menu", "/tmp/x.mp4", refresh)),
                  QStringLiteral("Upload failed: the file could not be sent"))
            << "the cause is logged, not shown";
    }
    EXPECT_EQ(refreshes, 1);
}

TEST(FounderDemoFlows, RemovalAndTheRowsButtons) {
    int refreshes = 0;
    auto refresh = [&refreshes]() -> QCoro::Task<> {
        ++refreshes;
        co_return;
    };
    FakeGateway fake;
    EXPECT_EQ(runTask(removeDemoVideo(fake.gateway(), "menu", "Menu", refresh)), QStringLiteral("Menu demo removed"));
    fake.removeAnswer = false;
    EXPECT_EQ(runTask(removeDemoVideo(fake.gateway(), "menu", "Menu", refresh)), QStringLiteral("Remove failed."));
    // Two removals ran but only the successful one refreshed the map.
    EXPECT_EQ(refreshes, 1);

    // The second argument is the key being worked on, here "kot". The map holds one video, yet ten
    // rows come back, so the rows do not depend on which videos are set.
    const auto rows = founderDemoRows(kMenuVideo, QStringLiteral("kot"));
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0].label, QStringLiteral("Menu"));
    EXPECT_TRUE(rows[0].set);
    EXPECT_EQ(rows[0].status(), QStringLiteral("Video set"));
    EXPECT_EQ(rows[0].uploadLabel(), QStringLiteral("Replace"));
    EXPECT_EQ(rows[6].key, QStringLiteral("kot"));
    // Being busy does not make the row count as set, so its button still reads "Upload".
    EXPECT_TRUE(rows[6].busy);
    EXPECT_FALSE(rows[6].set);
    EXPECT_EQ(rows[6].uploadLabel(), QStringLiteral("Upload"));
    EXPECT_EQ(rows[9].label, QStringLiteral("Kitchen App"));
}

}  // namespace
