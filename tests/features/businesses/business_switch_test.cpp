// The switch of business and the creation of one, over a gateway whose steps the tests script.
#include "features/businesses/business_switch.h"
#include "features/businesses/businesses_providers.h"

#include "features/auth/auth_providers.h"
#include "features/settings/settings_notifier.h"

#include "core/database/database_service.h"
#include "support/test_support.h"
#include "tools/screens/fixture/fixture_restaurant.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace features::businesses;
using testing_support::drainEvents;
using testing_support::runTask;

// Starts from the device's gateway and replaces the steps of a switch with ones that log
// themselves in steps. Session and clear still do the real work, so the tests can check session
// and boxes as well as the order. The restore writes nothing, so after a switch the boxes hold
// only what the switch itself put there. The functions read failAt, the hold flags and createdId
// through this, so a change reaches a gateway already installed.
class BusinessSwitch : public ::testing::Test {
protected:
    BusinessSwitch() {
        restaurant.signIn(restaurant.ownerSession());
        gateway = deviceBusinessGateway();
        // A counter, not a flag: a guard lowered twice would show as -1 and one left up as 1.
        gateway.beginRestoreGuard = [this] {
            ++guard;
            steps << "guard up";
        };
        gateway.endRestoreGuard = [this] {
            --guard;
            steps << "guard down";
        };
        gateway.setActiveBusiness = [this](state::ProviderContainer &c, QString id) -> QCoro::Task<> {
            // Logged before the scripted failure, so a step that throws still appears in the list.
            steps << "session " + id;
            if (failAt == "session") throw std::runtime_error("session box");
            auto storing = c.notifier(authProvider).setActiveBusiness(id);
            co_await storing;
        };
        gateway.clearAllData = [this]() -> QCoro::Task<> {
            steps << "clear";
            if (failAt == "clear") throw std::runtime_error("box error");
            auto clearing = DatabaseService::clearAllData();
            co_await clearing;
        };
        gateway.restoreAllData = [this](RestoreOptions options) -> QCoro::Task<utils::Result<>> {
            // The question mark would show a restore started without a business id.
            steps << "restore " + options.businessId.value_or("?") + (options.isBusinessSwitch ? " switch" : "");
            if (failAt == "restore") throw std::runtime_error("offline");
            if (holdRestore) co_await restoreGate.wait();
            // Comes after the gate, so a held restore does not report its settings early.
            if (options.onSettingsReady) options.onSettingsReady();
            co_return utils::Result<>();
        };
        gateway.createBusiness = [this](QString name) -> QCoro::Task<std::optional<QString>> {
            steps << "create " + name;
            if (holdCreate) co_await createGate.wait();
            co_return createdId;
        };
        container().notifier(settingsProvider);  // loaded with the fixture's record
    }
    // Lets a coroutine still waiting at a gate move on before the members it uses are destroyed.
    ~BusinessSwitch() override {
        restoreGate.release();
        createGate.release();
    }
    state::ProviderContainer &container() { return restaurant.container(); }
    bool switchTo(const QString &id) {
        container().notifier(businessGatewayProvider).setState(gateway);
        return runTask(switchBusiness(container(), id)).ok();
    }

    FixtureRestaurant restaurant{QStringLiteral("IN")};
    BusinessGateway gateway;
    QStringList steps;
    int guard = 0;
    QString failAt;
    bool holdRestore = false;
    bool holdCreate = false;
    // What createBusiness answers; nullopt stands for a refused creation.
    std::optional<QString> createdId = QStringLiteral("biz-2");
    testing_support::Gate restoreGate;
    testing_support::Gate createGate;
};

TEST_F(BusinessSwitch, RunsItsStepsInOrderAndLeavesOnlyTheNewBusinessWithoutTheOldPrinters) {
    RestaurantSettings withPrinter = *container().read(settingsProvider);
    withPrinter.printerName = QStringLiteral("Counter TM-T82");
    withPrinter.printerAddress = QStringLiteral("192.168.1.50");
    // Written to the box first and then reloaded, so the printer is in the stored record as well
    // as in the provider's state.
    runTask(DatabaseService::settingsBox().put(QString::fromLatin1(DatabaseService::kSettingsKey), withPrinter));
    container().notifier(settingsProvider).reload();
    // Without a printer here, the checks after the switch would pass and prove nothing.
    ASSERT_TRUE(container().read(settingsProvider)->printerAddress);
    // The blanks around the id are trimmed: the log and the session both show "biz-2".
    EXPECT_TRUE(switchTo("  biz-2 "));
    // The guard goes up before the session changes and comes down last, so it covers both the
    // emptied boxes and the restore.
    EXPECT_EQ(steps, QStringList({"guard up", "session biz-2", "clear", "restore biz-2 switch", "guard down"}));
    EXPECT_EQ(guard, 0);
    EXPECT_EQ(container().read(authProvider)->activeBusinessId, "biz-2");
    EXPECT_EQ(DatabaseService::billsBox().count(), 0);
    EXPECT_EQ(DatabaseService::menuItemsBox().count(), 0);
    const auto settings = container().read(settingsProvider);
    EXPECT_EQ(settings->restaurantName, "");  // a default record: nothing of the old one
    EXPECT_FALSE(settings->printerAddress);
    EXPECT_FALSE(settings->printerName);

    steps.clear();
    EXPECT_TRUE(switchTo(""));  // the root business is the empty id
    EXPECT_EQ(container().read(authProvider)->activeBusinessId, "");
}

TEST_F(BusinessSwitch, LowersTheGuardWhicheverStepFails) {
    for (const QString step : {"session", "clear", "restore"}) {
        SCOPED_TRACE(step.toStdString());
        steps.clear();
        failAt = step;
        // With "session" the switch returns false. With "clear" or "restore" the new id is already
        // stored, so it returns true in spite of the exception.
        EXPECT_EQ(switchTo("biz-2"), step != "session") << "only a session not stored fails the switch";
        EXPECT_EQ(guard, 0);
        EXPECT_EQ(steps.last(), "guard down");
        if (step != "session") EXPECT_EQ(container().read(authProvider)->activeBusinessId, "biz-2");
    }
}

// Steps the clock to one millisecond before the limit and then onto it, so a wait that is shorter
// or longer fails the test.
TEST_F(BusinessSwitch, ARestoreThatNeverEndsHoldsTheSwitchFortyFiveSecondsAtMost) {
    holdRestore = true;
    container().notifier(businessGatewayProvider).setState(gateway);
    bool done = false;
    auto run = [](state::ProviderContainer &c, bool *out) -> QCoro::Task<> {
        auto switching = switchBusiness(c, QStringLiteral("biz-2"));
        *out = (co_await switching).ok();
    };
    auto task = run(container(), &done);
    drainEvents();
    EXPECT_FALSE(done);
    // The guard stays up for as long as the switch is waiting.
    EXPECT_EQ(guard, 1);
    restaurant.clock().advance(kRestoreWaitMs - 1);
    drainEvents();
    EXPECT_FALSE(done);
    restaurant.clock().advance(1);
    drainEvents();
    EXPECT_TRUE(done);
    EXPECT_EQ(guard, 0);
    // Nobody waits for this restore any more, and its end must do no harm to a switch that is
    // already finished.
    restoreGate.release();  // the restore ends later, on its own
    drainEvents();
}

TEST_F(BusinessSwitch, AddingCreatesSwitchesAndNamesTheNewBusiness) {
    container().notifier(businessGatewayProvider).setState(gateway);
    EXPECT_EQ(runTask(addBusiness(container(), "  Spice Hub ")).value_or(""), "biz-2");
    EXPECT_EQ(steps.first(), "create Spice Hub");
    EXPECT_EQ(container().read(authProvider)->activeBusinessId, "biz-2");
    // The scripted restore brings no name, so this one was set by addBusiness itself, with its
    // blanks trimmed.
    EXPECT_EQ(container().read(settingsProvider)->restaurantName, "Spice Hub");
    // The name is in the box too, not only in the provider's state.
    EXPECT_TRUE(DatabaseService::hasSettings());
}

TEST_F(BusinessSwitch, ARefusedOrSilentCreationChangesNothing) {
    createdId = std::nullopt;
    container().notifier(businessGatewayProvider).setState(gateway);
    EXPECT_FALSE(runTask(addBusiness(container(), "Spice Hub")));
    // Only the creation was logged: with no id there is no guard, no session change and no
    // clearing.
    EXPECT_EQ(steps, QStringList({"create Spice Hub"}));

    // No answer at all: given up after 20 seconds.
    steps.clear();
    createdId = QStringLiteral("late");
    holdCreate = true;
    container().notifier(businessGatewayProvider).setState(gateway);
    // The outer optional tells whether the call has ended, the inner one what it answered.
    std::optional<std::optional<QString>> answer;
    auto run = [](state::ProviderContainer &c, std::optional<std::optional<QString>> *out) -> QCoro::Task<> {
        auto adding = addBusiness(c, QStringLiteral("Spice Hub"));
        out->emplace(co_await adding);
    };
    auto task = run(container(), &answer);
    // A QCoro task runs at once up to its first suspension, so the creation is already waiting
    // when the clock moves.
    restaurant.clock().advance(kCreateWaitMs);
    drainEvents();
    ASSERT_TRUE(answer);
    // Ended, but with no id: the time-out reads the same as a refusal.
    EXPECT_FALSE(*answer);
    EXPECT_EQ(container().read(authProvider)->activeBusinessId, restaurant.ownerSession().activeBusinessId);
    EXPECT_EQ(steps, QStringList({"create Spice Hub"}));
}

}  // namespace
