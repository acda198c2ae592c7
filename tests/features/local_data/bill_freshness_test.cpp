/*
 * Checks how the app tells staff whether the bills on screen are up to date, from the wording of
 * one line to the refresh that renews it. A scripted sync world stands in for the cloud: the
 * notifier calls its sync, reads its stored time and reports success back to it, while a manual
 * clock moves the age. The last tests build the line widget on that state and confirm that a
 * device sync makes dependent figures build again.
 */
#include "features/local_data/bill_freshness.h"
#include "features/local_data/bill_freshness_line.h"
#include "features/local_data/bill_freshness_notifier.h"
#include "features/local_data/object_names.h"

#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "support/test_support.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

using namespace features::local_data;
using testing_support::runTask;

// Local 09:05 on 5 March 2024.
DateTime nineOhFive() {
    return DateTime::local(2024, 3, 5, 9, 5);
}

TEST(BillFreshnessTest, RowsFollowTheStateAndTheTenMinuteRule) {
    const DateTime synced = nineOhFive();
    using Icon = BillFreshnessRow::Icon;
    // A missing sync time outranks the failure flag, so the first two rows read the same. A
    // failure outranks freshness, even 30 s after a sync. Otherwise the age decides: 600 s still
    // counts as updated and 601 s is stale.
    struct Case {
        std::optional<DateTime> lastSyncAt;
        bool failed;
        int64_t secondsLater;
        Icon icon;
        bool warning;
        QString text;
    } cases[] = {
        {std::nullopt, false, 0, Icon::cloudOff, true,
         QStringLiteral("Showing this device's bills only — pull down to load the rest.")},
        {std::nullopt, true, 0, Icon::cloudOff, true,
         QStringLiteral("Showing this device's bills only — pull down to load the rest.")},
        {synced, true, 30, Icon::cloudOff, true,
         QStringLiteral("Could not refresh. Showing bills from 09:05 — other tills may have rung more since.")},
        {synced, false, 600, Icon::cloudDone, false, QStringLiteral("Updated 09:05")},
        {synced, false, 601, Icon::clock, true, QStringLiteral("Last updated 09:05 — pull down to refresh")},
    };
    for (const auto &c : cases) {
        const BillFreshnessRow row = billFreshnessRow({c.lastSyncAt, c.failed}, synced.addSeconds(c.secondsLater));
        EXPECT_EQ(row.text, c.text);
        EXPECT_EQ(row.icon, c.icon) << c.text.toStdString();
        EXPECT_EQ(row.warning, c.warning) << c.text.toStdString();
        // Of the three icons, only the cloud-off rows are allowed to wrap.
        EXPECT_EQ(row.wraps, row.icon == Icon::cloudOff);
    }
    // Midnight hours keep two digits.
    EXPECT_EQ(billFreshnessRow({DateTime::local(2024, 3, 5, 0, 7), false}, DateTime::local(2024, 3, 5, 0, 8)).text,
              QStringLiteral("Updated 00:07"));
}

// A sync the test scripts, and what a successful one would invalidate.
struct SyncWorld {
    // The clock starts from a microsecond value, but advance() takes milliseconds.
    ScopedManualClock clock{nineOhFive().microsecondsSinceEpoch()};
    std::optional<DateTime> stored;
    std::vector<bool> syncs;  // billsOnly of each sync
    bool answer = true;
    bool throws = false;
    testing_support::Gate gate;
    bool holdSync = false;
    int synced = 0;
    // Declared last so that it is destroyed first: its services call back into the members above.
    std::unique_ptr<state::ProviderContainer> container;

    SyncWorld() {
        // The callbacks capture this, so a SyncWorld must stay at the address where it was built.
        // They run the sync, read the last sync time and count reported successes.
        BillSyncServices services{[this](bool billsOnly) { return sync(billsOnly); }, [this] { return stored; },
                                  [this] { ++synced; }};
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override>{billSyncServicesProvider.overrideWithValue(services)});
    }
    QCoro::Task<utils::Result<>> sync(bool billsOnly) {
        // The call is recorded before the gate, so a sync that is still held can already be
        // counted.
        syncs.push_back(billsOnly);
        if (holdSync) co_await gate.wait();
        if (throws) throw std::runtime_error("sync broke");
        if (!answer) co_return utils::Failure{QStringLiteral("Could not sync from the cloud."), QStringLiteral("refused")};
        // Only a successful sync moves the stored time. A throw or a refusal leaves the earlier
        // one in place.
        stored = DateTime::now();
        co_return utils::Result<>();
    }
    BillFreshnessNotifier &notifier() { return container->notifier(billFreshnessProvider); }
};

TEST(BillFreshnessTest, RefreshIfStaleRunsOnlyFromFiveMinutes) {
    SyncWorld world;
    runTask(world.notifier().refreshIfStale());  // never synced: a bills-only sync
    EXPECT_EQ(world.syncs, std::vector<bool>{true});
    // At 299 s the stored sync is still fresh and nothing runs. One more second makes exactly 300
    // s, and the limit itself counts as stale.
    world.clock->advance(299'000);
    runTask(world.notifier().refreshIfStale());
    EXPECT_EQ(world.syncs.size(), 1u);
    world.clock->advance(1'000);
    runTask(world.notifier().refreshIfStale());
    EXPECT_EQ(world.syncs.size(), 2u);
    // A refresh asked for directly ignores the age, and it syncs everything, not just bills, hence
    // the false at the end.
    runTask(world.notifier().refresh());
    EXPECT_EQ(world.syncs, (std::vector<bool>{true, true, false}));
}

TEST(BillFreshnessTest, SuccessInvalidatesTheFiguresFailureKeepsThem) {
    SyncWorld world;
    runTask(world.notifier().refresh());
    EXPECT_EQ(world.synced, 1);
    EXPECT_EQ(world.container->read(billFreshnessProvider), (BillFreshness{nineOhFive(), false}));
    world.clock->advance(60'000);
    world.answer = false;
    runTask(world.notifier().refresh());
    EXPECT_EQ(world.synced, 1);
    // The failed refresh keeps 09:05 as the last good time and only raises the flag, so the line
    // can say how old the bills are. The success count stays at 1.
    EXPECT_EQ(world.container->read(billFreshnessProvider), (BillFreshness{nineOhFive(), true}));
}

TEST(BillFreshnessTest, OneRefreshAtATimeAndAFailureClearsBusy) {
    SyncWorld world;
    world.holdSync = true;
    bool firstDone = false;
    // The notifier and the flag are passed as arguments because the lambda is a temporary:
    // captures would be gone by the time the coroutine resumes after the gate. It runs at once up
    // to that gate, which leaves the notifier busy.
    auto first = [](BillFreshnessNotifier &n, bool *done) -> QCoro::Task<> {
        co_await n.refresh();
        *done = true;
    }(world.notifier(), &firstDone);
    EXPECT_TRUE(world.notifier().busy());
    runTask(world.notifier().refresh());  // ignored, completes at once
    EXPECT_EQ(world.syncs.size(), 1u);
    world.gate.release();
    testing_support::drainEvents();
    EXPECT_TRUE(firstDone);

    world.holdSync = false;
    world.throws = true;
    // The exception reaches the caller who awaits the refresh, and busy must still be cleared or
    // later refreshes would be ignored.
    EXPECT_THROW(runTask(world.notifier().refresh()), std::runtime_error);
    EXPECT_FALSE(world.notifier().busy());
    LogCapture log;
    // 400 s is past the 300 s limit, so the background start really does sync. Nobody awaits it,
    // so its exception has to end up in the log.
    world.clock->advance(400'000);
    world.notifier().startRefreshIfStale();
    testing_support::drainEvents();
    EXPECT_TRUE(log.contains(QStringLiteral("[BillFreshness] sync broke")));
}

TEST(BillFreshnessTest, LineShowsTheRowAndJudgesStalenessWhenBuilt) {
    SyncWorld world;
    runTask(world.notifier().refresh());
    BillFreshnessLine line(*world.container);
    auto *text = line.findChild<QLabel *>(object_names::billFreshnessText);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Updated 09:05"));
    world.clock->advance(601'000);
    testing_support::drainEvents();
    EXPECT_EQ(text->text(), QStringLiteral("Updated 09:05"));  // no timer of its own
    // The age is judged when the line is built. At 601 s the old text stands until this call.
    line.rebuild();
    EXPECT_EQ(text->text(), QStringLiteral("Last updated 09:05 — pull down to refresh"));
}

int figureBuilds = 0;
// The value is the number of builds so far, so a second read that returns 2 proves a rebuild and 1
// would mean the cached value. It lives at namespace scope because BillFigures holds its address.
const auto dashboardFiguresProvider =
    state::Provider<int>(QStringLiteral("dashboardFigures"), [](state::Ref &) { return ++figureBuilds; });

TEST(BillFreshnessTest, DeviceSyncInvalidatesTheListedFigures) {
    figureBuilds = 0;  // counted across the program's run
    state::ProviderContainer container({billFiguresProvider.overrideWithValue(BillFigures{&dashboardFiguresProvider})});
    EXPECT_EQ(container.read(dashboardFiguresProvider), 1);
    // The sync services are not replaced here, so the app's own success callback is the one being
    // tested.
    const BillSyncServices services = container.read(billSyncServicesProvider);
    services.onSynced();  // the settings reload fails without a store and is ignored
    EXPECT_EQ(container.read(dashboardFiguresProvider), 2);
}

}  // namespace
