/*
 * Checks when a signed-in device retries a restore, whether a retry wipes, and what ends or
 * restarts the schedule. Timing runs on a manual clock, so hours of waiting pass at once. A test
 * builds a world, scripts how attempts end, signs in, subscribes to the healing provider and then
 * moves the clock. The injected services read the world's flags at call time, so a test can change
 * the device midway. Attempts write their start second and wipe flag back into the world, where
 * the expectations compare them with the schedule.
 */
#include "features/auth/session_fakes.h"

#include "features/auth/auth_providers.h"
#include "features/auth/business_scope.h"
#include "features/local_data/restore_self_heal.h"

#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

using features::local_data::RestoreHealServices;
using features::local_data::restoreHealServicesProvider;
using features::local_data::restoreSelfHealProvider;
using testing_support::runTask;

// Reload steps are added once for the life of the program, as at start-up: the test's counting
// step is added once too and counts into the world of the test running (none between tests).
int *&countedReloads() {
    static int *reloads = nullptr;
    return reloads;
}
void countReloadsInto(int *reloads) {
    // The static initialiser runs on the first call alone. Registering again in a second test
    // would make one reload count twice; later calls only repoint the counter.
    static const bool added = [] {
        business_scope::addLocalDataReload(business_scope::ReloadSlot::salaryPayments, QStringLiteral("test counter"),
                                           [](state::ProviderContainer &) {
                                               // The step looks the counter up when it runs instead
                                               // of capturing it, because the registration outlives
                                               // the world that made it.
                                               if (int *reloads = countedReloads()) ++*reloads;
                                           });
        return true;
    }();
    (void)added;
    countedReloads() = reloads;
}

// A device whose restores the test scripts; records when each attempt started and how.
struct HealWorld {
    // Declaration order matters: members are destroyed in reverse, so the subscription goes first,
    // then the container, and only then the gate, the flags and the clock that the service lambdas
    // and timers use.
    ScopedManualClock clock;
    std::shared_ptr<FakeCloud> cloud = std::make_shared<FakeCloud>();
    std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>();
    bool hasSettings = false;
    bool incomplete = false;
    bool restoring = false;
    // The answer of each restore; "throw" fails it with an error, "hang" never completes.
    std::function<QString(int)> outcome = [](int) { return QStringLiteral("false"); };
    std::vector<int64_t> startedAtSeconds;
    std::vector<bool> wipes;
    testing_support::Gate hang;
    int reloads = 0;
    std::unique_ptr<state::ProviderContainer> container;

    HealWorld() {
        cloud->firstState = std::optional<QString>();
        // These lambdas capture this, so the world must stay at one address for as long as the
        // container lives.
        RestoreHealServices services{[this] { return hasSettings; }, [this] { return incomplete; },
                                     [this] { return restoring; },
                                     [this](bool wipe, std::function<void()>) -> QCoro::Task<utils::Result<>> {
                                         // Recorded before the outcome is asked, so the list's
                                         // size is the attempt number counted from 1: the first
                                         // call gets outcome(1).
                                         startedAtSeconds.push_back(secondsSinceStart());
                                         wipes.push_back(wipe);
                                         return answer(outcome(int(startedAtSeconds.size())));
                                     }};
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            sessionServicesProvider.overrideWithValue(SessionServices{cloud, cloud, device}),
            restoreHealServicesProvider.overrideWithValue(services)});
        // Loads the (empty) stored session first.
        auto loaded = container->notifier(authProvider).loadedSignal();
        // The signal is passed as a parameter, which the coroutine frame keeps, so it stays alive
        // across the wait without relying on the lambda object.
        runTask([](std::shared_ptr<LoadedSignal> signal) -> QCoro::Task<> { co_await signal->wait(); }(loaded));
    }
    ~HealWorld() {
        // Only clears the pointer if it is still this world's; left in place, the next reload
        // would write to a destroyed counter.
        if (countedReloads() == &reloads) countedReloads() = nullptr;
    }

    // Takes the text by value so it survives the suspension at the gate. A released "hang" is not
    // "true", so it falls through to the failure at the end.
    QCoro::Task<utils::Result<>> answer(QString what) {
        if (what == QLatin1String("throw")) throw std::runtime_error("no network");
        if (what == QLatin1String("hang")) co_await hang.wait();
        if (what == QLatin1String("true")) {
            // Success also changes the device's flags, so the next check finds settings present
            // and nothing incomplete.
            hasSettings = true;
            incomplete = false;
            co_return utils::Result<>();
        }
        co_return utils::Failure{QStringLiteral("Could not restore your data."), QStringLiteral("incomplete")};
    }

    // Default member values are set before the constructor body runs. Sign-in and subscription do
    // not advance the clock, so a test that does both first can read its expected seconds as time
    // since subscribing.
    int64_t start = clock->nowMicros();
    int64_t secondsSinceStart() { return (clock->nowMicros() - start) / 1'000'000; }

    void signIn(const QString &staffId = QStringLiteral("staff-1"), const QString &role = QStringLiteral("cashier")) {
        runTask(container->notifier(authProvider)
                    .loginAsStaff(std::nullopt, QString(), QStringLiteral("owner-1"), role, staffId,
                                  QStringLiteral("Ravi"), QStringLiteral("98")));
        container->flush();
    }
    void keepAlive() {
        subscription = container->listen(
            restoreSelfHealProvider,
            state::Listener<std::shared_ptr<features::local_data::RestoreHealBuild>>([](const auto *, const auto &) {}),
            true);
    }
    void advanceSeconds(int64_t seconds) {
        // Moves in steps of one second and lets pending work finish after each, so an attempt that
        // ends at second 20 plans its next timer from 20 and not from the end of a long jump.
        for (int64_t s = 0; s < seconds; ++s) {
            clock->advance(1000);
            testing_support::drainEvents();
            container->flush();
        }
    }
    state::ProviderSubscription subscription;
};

TEST(RestoreSelfHealTest, DelaysAreTheBackOffFromTheSecondEntryThenSettledOrBare) {
    using features::local_data::restoreHealDelayMs;
    // The first five delays are 5, 15, 45, 120 and 300 s. From five attempts on, a device with
    // settings waits 1800 s and one without stays at 300 s.
    struct Case {
        int attempts;
        bool hasSettings;
        int64_t seconds;
    } cases[] = {{0, false, 5},  {1, false, 15},  {2, true, 45},   {3, false, 120},
                 {4, true, 300}, {5, false, 300}, {5, true, 1800}, {40, true, 1800}};
    for (const auto &c : cases)
        EXPECT_EQ(restoreHealDelayMs(c.attempts, c.hasSettings), c.seconds * 1000) << c.attempts << c.hasSettings;
}

TEST(RestoreSelfHealTest, DeviceWithoutSettingsRetriesOnScheduleAndReloadsAfterEachAttempt) {
    HealWorld world;
    LogCapture log;
    countReloadsInto(&world.reloads);
    world.signIn();
    world.keepAlive();
    // The second attempt throws, yet the third still comes 45 s later, at 65: an error counts as
    // an attempt like a plain failure.
    world.outcome = [](int n) { return n == 2 ? QStringLiteral("throw") : QStringLiteral("false"); };
    world.advanceSeconds(1100);
    // Running sums of the delays: 5, +15 = 20, +45 = 65, +120 = 185, +300 = 485, then every 300 s
    // because settings are still missing.
    EXPECT_EQ(world.startedAtSeconds, (std::vector<int64_t>{5, 20, 65, 185, 485, 785, 1085}));
    // Without settings each attempt asks for a wipe; the reload count of 7 shows that the thrown
    // attempt reloads too.
    EXPECT_EQ(world.wipes, std::vector<bool>(7, true));
    EXPECT_EQ(world.reloads, 7);
    EXPECT_TRUE(log.contains(QStringLiteral("[restoreHeal] attempt 1 (hasSettings=false, incomplete=false)")));
    EXPECT_TRUE(log.contains(QStringLiteral("[restoreHeal] failed: no network")));
    EXPECT_TRUE(log.contains(QStringLiteral("[restoreHeal] attempt 7 (hasSettings=false, incomplete=false)")));
}

TEST(RestoreSelfHealTest, IncompleteRestoreKeepsTheRecordsAndBacksOffToHalfHours) {
    HealWorld world;
    world.hasSettings = true;
    world.incomplete = true;
    world.signIn();
    world.keepAlive();
    // Ends 10 s after the seventh attempt: 485 + 1800 = 2285 and 2285 + 1800 = 4085, against 4095
    // s advanced.
    world.advanceSeconds(485 + 1800 + 1810);
    EXPECT_EQ(world.startedAtSeconds, (std::vector<int64_t>{5, 20, 65, 185, 485, 2285, 4085}));
    EXPECT_EQ(world.wipes, std::vector<bool>(7, false));
}

TEST(RestoreSelfHealTest, AFloorStaffDeviceHealsOnlyMissingSettings) {
    // The cloud refuses a waiter's device the books, so its restore never completes: with its
    // settings in place it tries nothing (each attempt would reset the business scope and the cart).
    for (const char *role : {"waiter", "kitchen", "delivery"}) {
        HealWorld world;
        world.hasSettings = true;
        world.incomplete = true;
        world.signIn(QStringLiteral("staff-1"), QString::fromLatin1(role));
        world.keepAlive();
        // Long enough for a cashier's device in the same state to have tried four times, at 5, 20,
        // 65 and 185.
        world.advanceSeconds(200);
        EXPECT_TRUE(world.startedAtSeconds.empty()) << role;
    }
    HealWorld bare;
    bare.signIn(QStringLiteral("staff-1"), QStringLiteral("waiter"));
    bare.keepAlive();
    bare.advanceSeconds(25);
    EXPECT_EQ(bare.startedAtSeconds, (std::vector<int64_t>{5, 20})) << "without settings it still heals";
}

TEST(RestoreSelfHealTest, NothingToHealStopsSilentlyAndSuccessStopsTheSchedule) {
    {
        HealWorld world;
        LogCapture log;
        world.hasSettings = true;
        world.signIn();
        world.keepAlive();
        world.advanceSeconds(4000);
        EXPECT_TRUE(world.startedAtSeconds.empty());
        EXPECT_FALSE(log.contains(QStringLiteral("[restoreHeal]")));
        // An empty timer queue proves the schedule ended, rather than checking on without a log
        // line.
        EXPECT_EQ(world.clock->pendingTimers(), 0u);
    }
    {
        HealWorld world;
        LogCapture log;
        // Had the success at 20 s not ended the schedule, the 4000 s run would show a third
        // attempt at 65.
        world.outcome = [](int n) { return n == 2 ? QStringLiteral("true") : QStringLiteral("false"); };
        world.signIn();
        world.keepAlive();
        world.advanceSeconds(4000);
        EXPECT_EQ(world.startedAtSeconds, (std::vector<int64_t>{5, 20}));
        EXPECT_TRUE(log.contains(QStringLiteral("[restoreHeal] complete after 2 attempt(s)")));
    }
}

TEST(RestoreSelfHealTest, AnotherRestoreDefersTheCheckWithoutCountingAnAttempt) {
    HealWorld world;
    world.restoring = true;
    world.signIn();
    world.keepAlive();
    world.advanceSeconds(30);
    EXPECT_TRUE(world.startedAtSeconds.empty());
    world.restoring = false;  // checks ran at 5, 15, 25; the next at 35 is the first attempt
    // Reaches 51 s. The second attempt follows the first by 15 s, the delay after one attempt;
    // counting the three deferred checks would have made the gap 300 s.
    world.advanceSeconds(6 + 15);
    EXPECT_EQ(world.startedAtSeconds, (std::vector<int64_t>{35, 50}));
}

TEST(RestoreSelfHealTest, AttemptIsBoundAtNinetySecondsAndItsGuardStillDefers) {
    HealWorld world;
    world.outcome = [](int n) { return n == 1 ? QStringLiteral("hang") : QStringLiteral("false"); };
    world.signIn();
    world.keepAlive();
    // The hung attempt starts at 5 and is given up at 95; the 15 s delay runs from there, so the
    // second starts at 110.
    world.advanceSeconds(5 + 90 + 15);
    EXPECT_EQ(world.startedAtSeconds, (std::vector<int64_t>{5, 110}));
    // Lets the suspended attempt finish while the world it refers to still exists.
    world.hang.release();
    testing_support::drainEvents();
}

TEST(RestoreSelfHealTest, SessionChangeStartsAFreshScheduleAndSignOutLeavesItIdle) {
    HealWorld world;
    world.signIn();
    world.keepAlive();
    world.advanceSeconds(70);  // attempts at 5, 20, 65; the 4th would come at 185
    ASSERT_EQ(world.startedAtSeconds.size(), 3u);
    runTask(world.container->notifier(authProvider).logout());
    world.container->flush();
    world.advanceSeconds(400);
    EXPECT_EQ(world.startedAtSeconds.size(), 3u);
    world.signIn(QStringLiteral("staff-2"));
    // Signed in at 470 s, the new session starts again with the 5 s delay: 475, then 490. Carrying
    // on the old count would have meant a wait of 120 s.
    world.advanceSeconds(21);
    EXPECT_EQ(world.startedAtSeconds, (std::vector<int64_t>{5, 20, 65, 475, 490}));
}

TEST(RestoreSelfHealTest, BuildDisposedWhileRestoringPlansNothing) {
    HealWorld world;
    world.outcome = [](int) { return QStringLiteral("hang"); };
    world.signIn();
    world.keepAlive();
    world.advanceSeconds(6);
    ASSERT_EQ(world.startedAtSeconds.size(), 1u);
    world.container->invalidate(restoreSelfHealProvider);
    world.container->flush();
    // The hung attempt already holds its own answer, so this affects later attempts only.
    world.outcome = [](int) { return QStringLiteral("false"); };
    // Released at 6 s, after its build is gone. A retry planned by that old build would come about
    // 15 s later, before the count taken at 25 s, and show up there as a third attempt.
    world.hang.release();
    world.advanceSeconds(3);  // the new build's first check comes 5 s after it
    EXPECT_EQ(world.startedAtSeconds.size(), 1u);
    world.advanceSeconds(3);
    EXPECT_EQ(world.startedAtSeconds.size(), 2u);
    world.advanceSeconds(13);  // one schedule only: the next 15 s after the new attempt (at 26 s)
    EXPECT_EQ(world.startedAtSeconds.size(), 2u);
    world.advanceSeconds(2);
    EXPECT_EQ(world.startedAtSeconds.size(), 3u);
}

}  // namespace
