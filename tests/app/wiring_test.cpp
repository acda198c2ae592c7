// What the start-up wiring connects across areas, on an in-process cloud.
#include "app/wiring/app_wiring.h"
#include "core/database/repositories/bill_repository.h"
#include "features/dayclose/cash_session_service.h"
#include "features/settings/settings_notifier.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"

namespace {

class WiringTest : public testing_support::EngineWorld {
protected:
    WiringTest() : EngineWorld(DateTime::local(2026, 3, 14, 12, 0).microsecondsSinceEpoch()) {
        till = device();
        use(till);
    }
    testing_support::LocalBoxes boxes;
    testing_support::EngineDevice till;
};

TEST_F(WiringTest, TheSettingsAskTheCashSessionsWhichCountersHaveAnOpenShift) {
    CashSession open;
    open.sessionId = "s3";
    open.counterId = "3";
    open.openedAt = DateTime::now();
    ASSERT_TRUE(run(features::dayclose::CashSessionService::openSession(open, true)));

    state::ProviderContainer container(app_wiring::providerOverrides());
    SettingsNotifier &settings = container.notifier(settingsProvider);
    ASSERT_TRUE(run(settings.setBillingCounters(3)));
    EXPECT_EQ(run(settings.countersBlockingCountChange(2)), QStringList({"3"}));
    EXPECT_FALSE(run(settings.setBillingCounters(2)));
    EXPECT_TRUE(run(settings.countersBlockingCountChange(3)).isEmpty());
}

TEST_F(WiringTest, AVoidedBillCancelsItsKitchenOrder) {
    put("restaurants/u1/waiter_orders/WO-1", {{"id", "WO-1"}, {"status", "placed"}});
    const auto scope = FirebaseService::hooks().sessionValue;
    app_wiring::connectLocalServices();
    FirebaseService::hooks().sessionValue = scope;  // the session box of this test is empty
    const auto &cancel = BillRepository::hooks().cancelKitchenOrder;
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(run(cancel("WO-1", "Asha", "Bill voided")));
    EXPECT_EQ(stored("restaurants/u1/waiter_orders/WO-1")->value("status"), QVariant("cancelled"));
    EXPECT_EQ(stored("restaurants/u1/waiter_orders/WO-1")->value("cancelReason"), QVariant("Bill voided"));
    BillRepository::hooks() = BillRepositoryHooks();
}

}  // namespace
