// Two devices on one engine: a bill another till saves reaches the owner's open Reports screen,
// and a removal logged on that till reaches the open order audit, each within a second.
#include "features/report_screens/bill_history_list_model.h"
#include "features/report_screens/bill_history_view.h"
#include "features/report_screens/object_names.h"
#include "features/report_screens/order_audit_screen.h"
#include "features/report_screens/reports_screen.h"

#include "core/database/repositories/settings_repository.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/sync/back_office_mirrors.h"
#include "features/cashier/order/order_edit_log.h"
#include "features/dashboard/bill_live_sync.h"
#include "features/local_data/bill_freshness_notifier.h"
#include "features/reports/reports_providers.h"
#include "support/bill_mirror.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"

#include <QLabel>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace {

using namespace features::report_screens;
namespace rp = features::reports;

// The owner's side runs the real providers and screens over local boxes, and the till writes to
// the shared engine. Nothing is handed across directly: a test passes only if the change travels
// through the engine to the open screen.
class ReportsLiveTest : public testing_support::EngineWorld {
protected:
    ReportsLiveTest() : EngineWorld(DateTime::local(2026, 3, 10, 12).microsecondsSinceEpoch()) {
        owner = device();
        till = device();
        // Saving settings and building the container act on the current device, so the owner is
        // chosen first.
        use(owner);
        gateway = gatewayOf(owner);
        auto settings = std::make_shared<RestaurantSettings>();
        settings->restaurantName = QStringLiteral("Spice Route");
        run(SettingsRepository().saveSettings(settings));
        // As the application wires it: bills the mirror stores drop the reports' bills.
        features::dashboard::BillListInvalidations lists;
        // Without this the mirror would store the bill while the report kept the list it had
        // already read.
        lists.reportBills = [](state::ProviderContainer &c) { c.invalidate(rp::reportBillsProvider); };
        std::vector<state::Override> overrides = testing_support::mirroringDesk(QStringLiteral("admin"));
        overrides.push_back(features::dashboard::billListInvalidationsProvider.overrideWithValue(lists));
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        // The subscription keeps the sync provider running. Its listener does nothing because the
        // tests look at the screen instead.
        mirror = container->listen(features::dashboard::billLiveSyncProvider,
                                   state::Listener<std::monostate>([](const auto *, const auto &) {}));
        window.resize(1366, 768);
    }
    // The order matters: the screen refers to the container, so it goes first, then the
    // subscription, then the container itself. The static store is cleared in this body, before
    // the gateway member is destroyed. Taking the central widget hands its ownership back, hence
    // the delete.
    ~ReportsLiveTest() override {
        delete window.takeCentralWidget();
        mirror = state::ProviderSubscription();
        container.reset();
        FirebaseService::setStore(nullptr);
    }

    // The window takes ownership of the screen. Settling lets the first load finish, so a test
    // starts from a screen at rest.
    void show(QWidget *screen) {
        window.setCentralWidget(screen);
        window.show();
        settle();
    }
    testing_support::ZoneScope zone{"Asia/Kolkata"};
    testing_support::LocalBoxes boxes;
    testing_support::EngineDevice owner;
    testing_support::EngineDevice till;
    std::unique_ptr<firebase::ClientCloudStore> gateway;
    QMainWindow window;
    std::unique_ptr<state::ProviderContainer> container;
    state::ProviderSubscription mirror;
};

TEST_F(ReportsLiveTest, ABillRungOnAnotherTillReachesTheOpenReportWithinASecond) {
    auto *screen = new ReportsScreen(*container);
    show(screen);
    screen->selectSection(QStringLiteral("bills"));
    settle();
    auto *history = window.findChild<BillHistoryView *>(names::kBillHistory);
    ASSERT_TRUE(history);
    // The list must start empty, or the single row awaited below would prove nothing.
    ASSERT_EQ(history->model()->rowCount(), 0);

    Bill bill;
    bill.id = QStringLiteral("T-1");
    bill.billNumber = QStringLiteral("ZRBC1000001");
    bill.dateTime = DateTime::now();
    bill.orderType = QStringLiteral("Dining");
    bill.paymentMethod = QStringLiteral("Cash");
    bill.subtotal = 250;
    bill.total = 250;
    QVariantMap doc = bill.toMap();
    // The bill's own map is extended with a time of change, as a cloud timestamp, before it is
    // sent.
    doc.insert(QStringLiteral("updatedAt"), QVariant::fromValue(cloud::Timestamp::fromDateTime(DateTime::now())));
    // Written through the till's own database handle, so the owner's boxes are not touched and the
    // current device need not change.
    run(till.db.doc(QStringLiteral("restaurants/u1/bills/T-1")).set(doc));

    // The result is the time waited, or negative if the row never came, which is why a lower bound
    // is checked as well as the one second.
    const int64_t took = msUntil([&] { return history->model()->rowCount() == 1; });
    EXPECT_GE(took, 0) << "the bill never reached the open report";
    EXPECT_LE(took, 1'000);
    EXPECT_EQ(history->model()->index(0).data(BillHistoryListModel::numberRole).toString(), bill.billNumber);
    // The totals are checked too, since the list and the summary could refresh separately.
    EXPECT_DOUBLE_EQ(container->read(rp::reportDataProvider)->totalSales, 250);
}

TEST_F(ReportsLiveTest, ARemovalLoggedOnAnotherTillReachesTheOpenAuditWithinASecond) {
    show(new OrderAuditScreen(*container));
    // Looks the label up on each call, because it may not exist until there is something to count;
    // a missing label reads as empty text.
    auto counts = [&] {
        auto *label = window.findChild<QLabel *>(QStringLiteral("orderAudit.header.counts"));
        return label ? label->text() : QString();
    };
    ASSERT_TRUE(counts().isEmpty());

    features::cashier::OrderEditEntry removal;
    removal.orderId = QStringLiteral("WO-1");
    removal.orderNumber = QStringLiteral("12");
    removal.itemName = QStringLiteral("Paneer Tikka");
    removal.quantity = 1;
    removal.price = 200;
    removal.by = QStringLiteral("Asha");
    // The edit service takes the current device's store, so the till is made current for the
    // write. Switching back before waiting lets the owner's screen be the one that receives it.
    use(till);
    run(features::cashier::OrderEditService(cloud::Firestore::instance()).logRemoval(removal));
    use(owner);

    const int64_t took = msUntil([&] { return !counts().isEmpty(); });
    EXPECT_GE(took, 0) << "the removal never reached the open audit";
    EXPECT_LE(took, 1'000);
    // One removal gives the singular wording and no mention of cancelled orders.
    EXPECT_EQ(counts(), QStringLiteral("1 line removed"));
}

}  // namespace
