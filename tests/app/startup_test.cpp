/*
 * Runs the start-up sequence against scripted steps and a manual clock, so that time-outs of
 * thirty seconds pass at once. Each step writes its name to a shared list, and the cloud step
 * takes its outcome from a script, one entry per try. The tests compare that list and the log
 * lines for a good start, a hanging cloud, a failing cloud and a local store that cannot open. A
 * last test covers the choice of menu pictures on its own.
 */
#include "app/startup.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using testing_support::Gate;

std::shared_ptr<MenuItem> itemWithPicture(std::optional<QString> path) {
    auto item = std::make_shared<MenuItem>();
    item->imagePath = std::move(path);
    return item;
}

// Records the steps as they run; the cloud answers from a script, one entry per try.
class Startup : public ::testing::Test {
protected:
    enum class Cloud { Starts, Fails, Hangs };

    // The steps hold this and share the fixture's script, counter and gates, so the fixture must
    // outlive any start-up still waiting.
    StartupSteps steps() {
        return StartupSteps{
            .openLocalStore = [this]() -> QCoro::Task<void> {
                done << "local store";
                // The name is recorded before the throw, so a failed step still shows in done.
                if (storeFails) throw std::runtime_error("disk full");
                co_return;
            },
            .seedRegion = [this]() -> QCoro::Task<void> {
                done << "seed region";
                co_return;
            },
            .startCloud = [this]() -> QCoro::Task<void> {
                done << "cloud";
                // The counter rises before the lookup. A try beyond the script throws out_of_range
                // instead of reading past the end, and still shows in tries.
                const Cloud next = cloud.at(tries++);
                if (next == Cloud::Fails) throw std::runtime_error("no network");
                if (next == Cloud::Hangs) co_await hang.wait();
            },
            .installLog = [this] { done << "log"; },
            .menuItems =
                [this] {
                    done << "menu items";
                    // A web address between two equal local paths: the address is dropped and the
                    // repeat stays, which gives the "prewarm /pics/a.jpg,/pics/a.jpg" of
                    // kAfterCloud.
                    return std::vector<std::shared_ptr<MenuItem>>{itemWithPicture(QStringLiteral("/pics/a.jpg")),
                                                                  itemWithPicture(QStringLiteral("https://x/b.jpg")),
                                                                  itemWithPicture(QStringLiteral("/pics/a.jpg"))};
                },
            .prewarmPictures = [this](QStringList paths) -> QCoro::Task<void> {
                done << "prewarm " + paths.join(QLatin1Char(','));
                co_await warm.wait();  // never awaited by the start-up
            },
            .runRootView =
                [this](bool cloudStarted) { done << QStringLiteral("root view, cloud %1").arg(cloudStarted); },
        };
    }
    // Opens both gates so that coroutines still waiting on them can finish while the members they
    // use exist.
    ~Startup() override {
        hang.release();
        warm.release();
    }

    ScopedManualClock clock{0};
    LogCapture log;
    QStringList done;
    std::vector<Cloud> cloud;
    size_t tries = 0;
    bool storeFails = false;
    Gate hang, warm;
};

const QStringList kAfterCloud = {"log", "menu items", "prewarm /pics/a.jpg,/pics/a.jpg"};

TEST_F(Startup, RunsTheStepsInOrderWithTheCloudAvailable) {
    cloud = {Cloud::Starts};
    runStartup(steps());
    // arg() writes the flag as a number, so "cloud 1" means started and "cloud 0" means running
    // without it.
    EXPECT_EQ(done,
              QStringList({"local store", "seed region", "cloud"}) + kAfterCloud + QStringList{"root view, cloud 1"});
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(Startup, AHangingCloudIsWaitedForThirtySecondsTwiceThenTheAppRunsLocally) {
    cloud = {Cloud::Hangs, Cloud::Hangs};
    runStartup(steps());
    EXPECT_EQ(done, QStringList({"local store", "seed region", "cloud"}));
    // At 29,999 ms there are still three steps; one more millisecond ends the first try and adds a
    // second "cloud". The second try gets its own full thirty seconds, so the root view comes at
    // 60,000 ms.
    clock->advance(29'999);
    EXPECT_EQ(done.size(), 3);
    clock->advance(1);
    EXPECT_EQ(done.size(), 4);  // the second try
    EXPECT_EQ(log.lines(), QStringList{"Firebase init failed/stalled (timed out after 30 s) — retrying once"});
    clock->advance(29'999);
    EXPECT_EQ(done.last(), QStringLiteral("cloud"));
    clock->advance(1);
    EXPECT_EQ(done, QStringList({"local store", "seed region", "cloud", "cloud"}) + kAfterCloud +
                        QStringList{"root view, cloud 0"});
    EXPECT_EQ(log.lines().last(),
              QStringLiteral("Firebase init failed twice (timed out after 30 s) — starting anyway"));
}

TEST_F(Startup, ACloudErrorIsRetriedOnce) {
    struct Case {
        std::vector<Cloud> script;
        bool started;
        QStringList lines;
    };
    const Case cases[] = {
        {{Cloud::Fails, Cloud::Starts}, true, {"Firebase init failed/stalled (no network) — retrying once"}},
        {{Cloud::Fails, Cloud::Fails},
         false,
         {"Firebase init failed/stalled (no network) — retrying once",
          "Firebase init failed twice (no network) — starting anyway"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.started);
        // A capture for each case, so that lines of the first case don't count in the second.
        LogCapture lines;
        cloud = c.script;
        // The script is read from index tries, so the counter has to go back to 0 with each new
        // script.
        tries = 0;
        done.clear();
        runStartup(steps());
        EXPECT_EQ(lines.lines(), c.lines) << lines.lines().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(done.last(), QStringLiteral("root view, cloud %1").arg(c.started));
        EXPECT_EQ(tries, 2u);
    }
}

TEST_F(Startup, ALocalStoreThatCannotOpenStopsTheStartUp) {
    storeFails = true;
    cloud = {Cloud::Starts};
    bool failed = false;
    // Awaiting the task is what brings the store's exception out. The lambda captures nothing and
    // takes its data as parameters, because a coroutine keeps its parameters but not the closure
    // it was called on.
    [](StartupSteps s, bool &failed) -> QCoro::Task<void> {
        try {
            auto startup = runStartup(std::move(s));
            co_await startup;
        } catch (const std::runtime_error &) {
            failed = true;
        }
    }(steps(), failed);
    EXPECT_TRUE(failed);
    // No cloud, log or root view step follows: without a store the exception leaves the start-up
    // at once.
    EXPECT_EQ(done, QStringList{"local store"});
}

TEST(MenuPicturePathsTest, KeepsOnlyLocalPathsInMenuOrder) {
    const std::vector<std::shared_ptr<MenuItem>> items = {
        nullptr,
        itemWithPicture(std::nullopt),
        itemWithPicture(QString()),
        itemWithPicture(QStringLiteral("http://cdn/a.jpg")),
        itemWithPicture(QStringLiteral("https://cdn/b.jpg")),
        itemWithPicture(QStringLiteral("C:\\Users\\z\\menu_images\\menu_1.jpg")),
        itemWithPicture(QStringLiteral("/data/menu_images/menu_2.png")),
        itemWithPicture(QStringLiteral("C:\\Users\\z\\menu_images\\menu_1.jpg")),
    };
    // Eight entries give three paths. The null item, the missing and empty paths and both web
    // addresses fall out; the repeated path is kept, so the result is not a set.
    EXPECT_EQ(menuPicturePaths(items),
              QStringList({"C:\\Users\\z\\menu_images\\menu_1.jpg", "/data/menu_images/menu_2.png",
                           "C:\\Users\\z\\menu_images\\menu_1.jpg"}));
}

}  // namespace
