// What the start-up wiring connects across areas, on an in-process cloud.
#include "app/wiring/app_wiring.h"
#include "app/wiring/provider_overrides.h"
#include "core/database/repositories/bill_repository.h"
#include "core/printer/band_reader.h"
#include "core/printer/printer_providers.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/dashboard/bill_live_sync.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/dayclose/cash_session_service.h"
#include "features/local_data/bill_freshness_notifier.h"
#include "features/loyalty/loyalty_receipt.h"
#include "features/reports/reports_providers.h"
#include "features/settings/settings_notifier.h"
#include "support/engine_world.h"
#include "support/fake_printer_links.h"
#include "support/local_boxes.h"

namespace {

// Every test starts at noon on 14 March 2026, local time, with one device made current by use() in
// the constructor, so cloud::Firestore::instance() is ready by the time a test body runs.
class WiringTest : public testing_support::EngineWorld {
protected:
    WiringTest() : EngineWorld(DateTime::local(2026, 3, 14, 12, 0).microsecondsSinceEpoch()) {
        till = device();
        use(till);
    }
    testing_support::LocalBoxes boxes;
    testing_support::EngineDevice till;
};

// Counter 3 has the only open session. Going down to two counters would cut it off, so that change
// is blocked and refused; a count of three keeps it and nothing stands in the way.
TEST_F(WiringTest, TheSettingsAskTheCashSessionsWhichCountersHaveAnOpenShift) {
    CashSession open;
    open.sessionId = "s3";
    open.counterId = "3";
    open.openedAt = DateTime::now();
    ASSERT_TRUE(run(features::dayclose::CashSessionService(cloud::Firestore::instance()).openSession(open, true)));

    // The session was opened by a service outside this container, so the settings can learn of it
    // only through what the overrides connect.
    state::ProviderContainer container(app_wiring::providerOverrides());
    SettingsNotifier &settings = container.notifier(settingsProvider);
    // The count is raised to three first, so that the later change to two is a real reduction that
    // leaves counter 3 out.
    ASSERT_TRUE(run(settings.setBillingCounters(3)));
    EXPECT_EQ(run(settings.countersBlockingCountChange(2)), QStringList({"3"}));
    EXPECT_FALSE(run(settings.setBillingCounters(2)));
    EXPECT_TRUE(run(settings.countersBlockingCountChange(3)).isEmpty());
}

TEST_F(WiringTest, AVoidedBillCancelsItsKitchenOrder) {
    put("restaurants/u1/waiter_orders/WO-1", {{"id", "WO-1"}, {"status", "placed"}});
    state::ProviderContainer container(app_wiring::providerOverrides());
    const KitchenOrderCancel cancel = container.read(features::dashboard::kitchenOrderCancelProvider);
    // Stops the test here if the wiring supplied no cancel function, before the next line calls
    // it.
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(run(cancel("WO-1", "Asha", "Bill voided")));
    EXPECT_EQ(stored("restaurants/u1/waiter_orders/WO-1")->value("status"), QVariant("cancelled"));
    EXPECT_EQ(stored("restaurants/u1/waiter_orders/WO-1")->value("cancelReason"), QVariant("Bill voided"));
}

// Overrides that note when the bill figures are dropped, in order.
std::vector<state::Override> figuresNotingDrops(QStringList &dropped) {
    // The inner callbacks run long after this function has returned. They therefore copy the name
    // but keep a reference to the caller's list, which must outlive the container.
    const auto noting = [&dropped](const QString &name) {
        return [&dropped, name](state::Ref &ref) { ref.onDispose([&dropped, name] { dropped << name; }); };
    };
    return {
        features::dashboard::dashboardDataProvider.overrideWith([noting](state::Ref &ref) {
            noting("dashboard")(ref);
            return features::dashboard::DashboardData();
        }),
        features::dashboard::voidedBillsProvider.overrideWith([noting](state::Ref &ref) {
            noting("voided")(ref);
            return features::dashboard::Bills();
        }),
        features::reports::reportBillsProvider.overrideWith([noting](state::Ref &ref) {
            noting("reports")(ref);
            return features::reports::ReportBills();
        }),
        features::cashier::pendingBillsProvider.overrideWith([noting](state::Ref &ref) {
            noting("pending")(ref);
            return std::vector<std::shared_ptr<Bill>>();
        }),
    };
}

TEST_F(WiringTest, BillsFromAnotherTillRefreshTheDashboardTheVoidsTheReportsAndThePendingListInThatOrder) {
    app_wiring::connectLocalServices();
    app_wiring::connectLocalServices();  // once is enough, twice changes nothing
    // Declared ahead of the container, so it is destroyed after it; callbacks that run while the
    // container is torn down still have a list to write to.
    QStringList dropped;
    std::vector<state::Override> overrides = figuresNotingDrops(dropped);
    for (state::Override &o : app_wiring::providerOverrides()) overrides.push_back(std::move(o));
    state::ProviderContainer container(std::move(overrides));
    // These reads run the four bodies and so arm their callbacks. Without them the refresh would
    // have nothing to drop and the list would stay empty.
    container.read(features::dashboard::dashboardDataProvider);
    container.read(features::dashboard::voidedBillsProvider);
    container.read(features::reports::reportBillsProvider);
    container.read(features::cashier::pendingBillsProvider);

    features::dashboard::refreshBillFigures(container);
    EXPECT_EQ(dropped, (QStringList{"dashboard", "voided", "reports", "pending"}));

    // A good refresh of the bills drops the dashboard's and the reports' figures, then reads the
    // settings again.
    dropped.clear();
    // The first drop used up the callbacks, so the figures are read again to arm new ones. The
    // pending list is read as well, and its absence from the final list shows that a sync leaves
    // it alone.
    container.read(features::dashboard::dashboardDataProvider);
    container.read(features::reports::reportBillsProvider);
    container.read(features::cashier::pendingBillsProvider);
    bool synced = false;
    // deviceBillSyncServices needs a Ref, which a provider body receives, so a throwaway provider
    // calls it and fires onSynced as a finished refresh would. The flag proves that the body ran
    // to its end.
    const auto freshness = state::Provider<int>(QStringLiteral("testFreshness"), [&synced](state::Ref &ref) {
        features::local_data::BillSyncServices services = features::local_data::deviceBillSyncServices(ref);
        services.onSynced();
        synced = true;
        return 0;
    });
    container.read(freshness);
    EXPECT_TRUE(synced);
    EXPECT_EQ(dropped, (QStringList{"dashboard", "reports"}));
}

// A normal print of a fresh bill asks for the loyalty join link itself; a reprint does not. The
// join QR is the second on the paper, after the UPI one, and a scanner reads the link from it.
TEST_F(WiringTest, AFreshBillPrintsTheLoyaltyJoinQrAndAReprintDoesNot) {
    // Called on the class before any printer exists, so that nothing left by an earlier test in
    // the same process holds up this connection.
    PrinterServiceNotifier::resetCoolOffForTests();
    auto classic = std::make_shared<FakeClassicLink>();
    state::ProviderContainer container(app_wiring::providerOverrides());
    // Only the classic link and the queue are faked. The last argument is the join link lookup
    // taken from the container, so printBill can find the link without being handed one.
    auto printer = std::make_shared<PrinterServiceNotifier>(
        PrinterLinks{nullptr, classic, nullptr, std::make_shared<FakeQueue>()}, false,
        container.read(billJoinLinkProvider));
    ASSERT_TRUE(drive(printer->connectClassicPrinter("00:11:22:33:44:55", "P"), clock.clock()));
    // The UPI id gives the paper its first QR and the loyalty fields give it the second.
    RestaurantSettings settings;
    settings.restaurantName = "Spice Route";
    settings.country = "IN";
    settings.upiId = "spiceroute@upi";
    settings.loyaltyReceiptQr = true;
    settings.loyaltyScheme = "stamps";
    settings.loyaltyStampsNeeded = 5;
    settings.loyaltyEarnItemIds = {"tea"};
    settings.loyaltyRewardValue = 50;
    Bill bill;
    bill.id = "bill-7";
    bill.billNumber = "ZRB0007";
    bill.dateTime = DateTime::now();
    bill.paymentMethod = "Cash";
    bill.total = 100;
    BillItem tea;
    tea.name = "Tea";
    tea.price = 100;
    tea.quantity = 1;
    bill.items = {tea};

    ASSERT_TRUE(drive(printer->printBill(bill, settings), clock.clock()));
    EXPECT_TRUE(classic->written().contains("Scan to join"));
    // The expected link is worked out apart from the printer, so the text decoded from the paper
    // can be compared with it in full.
    const std::optional<QString> link = features::loyalty::loyaltyJoinUrlFor(bill, settings);
    ASSERT_TRUE(link && link->contains("/j/bill-7")) << link.value_or("none").toStdString();
    const QList<BandRun> qrs = readBandRuns(classic->written());
    // An assertion rather than an expectation, because the lines below index both entries.
    ASSERT_EQ(qrs.size(), 2);
    EXPECT_TRUE(zbarDecode(qrs[0].image).startsWith("upi://pay?")) << zbarDecode(qrs[0].image).toStdString();
    EXPECT_EQ(zbarDecode(qrs[1].image), *link);
    // Forgets the first print, so the check below sees only what the reprint writes.
    classic->writes.clear();
    // The closing true marks this as a reprint; the arguments before it are spelled out only to
    // reach that position.
    ASSERT_TRUE(drive(printer->printBill(bill, settings, {}, std::nullopt, std::nullopt, false, true), clock.clock()));
    EXPECT_FALSE(classic->written().contains("Scan to join"));
}

}  // namespace
