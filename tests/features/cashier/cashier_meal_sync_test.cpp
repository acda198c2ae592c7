// Two counters of one restaurant on an in-process cloud: a meal picked on the top bar of one is
// selected on the other, and a second tap clears it on both.

#include "core/firebase/client_cloud_store.h"
#include "core/state/provider_container.h"
#include "features/cashier/order/cashier_side_state.h"
#include "features/cashier/screen/cashier_screen_providers.h"
#include "features/cashier/screen/cashier_top_bar.h"
#include "features/cashier/screen/object_names.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"

#include <QAbstractButton>

namespace {

using namespace features::cashier;
using namespace testing_support;

class CashierMealSyncTest : public EngineWorld {
protected:
    // Both devices are made first, then the gateway becomes the global store, through which each
    // bar reaches whichever device is in use.
    CashierMealSyncTest() : EngineWorld(DateTime::local(2026, 3, 14, 12, 0).microsecondsSinceEpoch()) {
        till = device();
        other = device();
        FirebaseService::setStore(&gateway);
    }
    // The bars go first, and their last work runs out while the store is still set. The global
    // pointer is cleared last, before the gateway it points to is destroyed.
    ~CashierMealSyncTest() override {
        bars.clear();
        settle();
        FirebaseService::setStore(nullptr);
    }

    // A top bar on `d`, watching a container of its own.
    CashierTopBar *barOn(const EngineDevice &d, state::ProviderContainer &c) {
        // The device has to be chosen before the bar is built, so that the bar starts listening
        // through the right one.
        use(d);
        bars.push_back(std::make_unique<CashierTopBar>(c));
        bars.back()->resize(1200, 60);
        bars.back()->show();
        settle();
        return bars.back().get();
    }
    // Fixed empty counts keep the order and bill sources behind the counters out of a test about
    // meals.
    static std::vector<state::Override> quietCounters() {
        return {topBarCountsProvider.overrideWithValue(TopBarCounts{})};
    }
    void tapLunch(CashierTopBar *bar) {
        auto *lunch = bar->findChild<QAbstractButton *>(names::pillName(QStringLiteral("lunch")));
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(lunch);
        lunch->click();
        settle();
    }

    LocalBoxes boxes;
    firebase::ClientCloudStore gateway;  // the device in use
    EngineDevice till;
    EngineDevice other;
    state::ProviderContainer tillState{quietCounters()};
    state::ProviderContainer otherState{quietCounters()};
    std::vector<std::unique_ptr<CashierTopBar>> bars;
};

TEST_F(CashierMealSyncTest, AMealPickedOnOneCounterIsSelectedOnTheOther) {
    CashierTopBar *here = barOn(till, tillState);
    barOn(other, otherState);
    // Building the second bar left the other device in use, so the tap would otherwise be written
    // from there.
    use(till);

    tapLunch(here);
    EXPECT_EQ(stored(QStringLiteral("restaurants/u1"))->value(QStringLiteral("activeMealPeriod")).toString(),
              QStringLiteral("Lunch"));
    EXPECT_EQ(otherState.read(cashierMealTimeProvider), QStringLiteral("Lunch"));
    EXPECT_EQ(tillState.read(cashierMealTimeProvider), QStringLiteral("Lunch"));

    tapLunch(here);
    // Clearing the meal stores an explicit null and keeps the field, so the other counter receives
    // a change to follow.
    EXPECT_EQ(stored(QStringLiteral("restaurants/u1"))->value(QStringLiteral("activeMealPeriod")).typeId(),
              QMetaType::Nullptr);
    EXPECT_EQ(otherState.read(cashierMealTimeProvider), std::nullopt);
    EXPECT_EQ(tillState.read(cashierMealTimeProvider), std::nullopt);
}

}  // namespace
