// Two tills on one engine, wired as the application wires them: a pay-later bill saved on till 2
// reaches till 1's Pending count and its open Pending sheet within a second.
#include "app/wiring/app_wiring.h"
#include "core/database/repositories/settings_repository.h"
#include "core/firebase/client_cloud_store.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/screen/cashier_screen_providers.h"
#include "features/cashier/sheets/pending_bills_sheet.h"
#include "features/dashboard/bill_live_sync.h"
#include "support/bill_mirror.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"

#include <QLabel>

namespace {

class PendingBillsLiveTest : public testing_support::EngineWorld {
protected:
    PendingBillsLiveTest() : EngineWorld(DateTime::local(2026, 3, 10, 12).microsecondsSinceEpoch()) {
        till1 = device();
        till2 = device();
        use(till1);
        gateway = std::make_unique<firebase::ClientCloudStore>(
            till1.db, []() -> std::optional<QString> { return QStringLiteral("u1"); });
        FirebaseService::setStore(gateway.get());
        auto settings = std::make_shared<RestaurantSettings>();
        settings->restaurantName = QStringLiteral("Spice Route");
        run(SettingsRepository().saveSettings(settings));
        const auto scope = FirebaseService::hooks().sessionValue;
        app_wiring::connectLocalServices();
        FirebaseService::hooks().sessionValue = scope;  // the session box of this test is empty

        container = std::make_unique<state::ProviderContainer>(testing_support::mirroringDesk(QStringLiteral("cashier")));
        mirror = container->listen(features::dashboard::billLiveSyncProvider,
                                   state::Listener<std::monostate>([](const auto *, const auto &) {}));
        counts = container->listen(features::cashier::topBarCountsProvider,
                                   state::Listener<features::cashier::TopBarCounts>([](const auto *, const auto &) {}));
        settle();
    }
    ~PendingBillsLiveTest() override {
        counts = state::ProviderSubscription();
        mirror = state::ProviderSubscription();
        container.reset();
        features::dashboard::pendingBillsInvalidation() = {};
        features::dashboard::reportBillsInvalidation() = {};
        FirebaseService::setStore(nullptr);
    }

    testing_support::ZoneScope zone{"Asia/Kolkata"};
    testing_support::LocalBoxes boxes;
    testing_support::EngineDevice till1;
    testing_support::EngineDevice till2;
    std::unique_ptr<firebase::ClientCloudStore> gateway;
    std::unique_ptr<state::ProviderContainer> container;
    state::ProviderSubscription mirror;
    state::ProviderSubscription counts;
};

TEST_F(PendingBillsLiveTest, APayLaterBillFromTillTwoShowsInTillOnesPendingCountAndSheet) {
    auto *sheet = new features::cashier::PendingBillsSheet(*container);
    sheet->resize(1366, 700);
    sheet->QWidget::show();
    auto sheetShows = [sheet](const QString &text) {
        for (QLabel *label : sheet->findChildren<QLabel *>())
            if (label->isVisibleTo(sheet) && label->text().contains(text)) return true;
        return false;
    };
    const auto pendingCount = [&] { return container->read(features::cashier::topBarCountsProvider).pending; };
    ASSERT_EQ(pendingCount(), 0);

    Bill bill;
    bill.id = QStringLiteral("T2-1");
    bill.billNumber = QStringLiteral("ZRBC2000001");
    bill.dateTime = DateTime::now();
    bill.orderType = QStringLiteral("Parcel");
    bill.paymentMethod = QStringLiteral("Pending");
    bill.subtotal = 340;
    bill.total = 340;
    QVariantMap doc = bill.toMap();
    doc.insert(QStringLiteral("updatedAt"), QVariant::fromValue(cloud::Timestamp::fromDateTime(DateTime::now())));
    run(till2.db.doc(QStringLiteral("restaurants/u1/bills/T2-1")).set(doc));

    const int64_t took = msUntil([&] { return pendingCount() == 1 && sheetShows(bill.billNumber); });
    EXPECT_GE(took, 0) << "the pay-later bill never reached till 1's Pending";
    EXPECT_LE(took, 1'000);

    // Settled on till 2, it leaves till 1's Pending as well.
    doc.insert(QStringLiteral("paymentMethod"), QStringLiteral("Cash"));
    clock->advance(1);
    doc.insert(QStringLiteral("updatedAt"), QVariant::fromValue(cloud::Timestamp::fromDateTime(DateTime::now())));
    run(till2.db.doc(QStringLiteral("restaurants/u1/bills/T2-1")).set(doc));
    const int64_t gone = msUntil([&] { return pendingCount() == 0 && !sheetShows(bill.billNumber); });
    EXPECT_GE(gone, 0) << "the settled bill stayed in till 1's Pending";
    EXPECT_LE(gone, 1'000);
    delete sheet;
}

}  // namespace
