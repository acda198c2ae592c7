// Two devices on one engine: a bill another till saves shows on the owner's dashboard, and the
// owner's void there reaches the cloud and the bill's kitchen order.
#include "features/dashboard/bill_live_sync.h"
#include "features/dashboard/bill_row_widget.h"
#include "features/dashboard/bill_void_flow.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/dashboard/dashboard_services.h"
#include "features/dashboard/object_names.h"
#include "features/local_data/bill_freshness_notifier.h"
#include "features/void_confirm/object_names.h"

#include "core/database/database_service.h"
#include "core/database/repositories/bill_repository.h"
#include "core/database/repositories/settings_repository.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/sync/back_office_mirrors.h"
#include "core/widgets/app_button.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/price_text.h"
#include "core/widgets/snack_bar.h"
#include "support/bill_mirror.h"
#include "support/cloud_bill.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"

#include <QAbstractButton>
#include <QMainWindow>

using namespace features::dashboard;

namespace {

namespace voidNames = features::void_confirm::object_names;

// Fixture for the owner's desk on the shared engine. A bill is put straight into the cloud, the
// mirror held by the container brings it to the local boxes, and the dashboard shows it from
// there. The container and the screen are made by openDashboard(), so a test must call it before
// row(), shownTotal() or the void flow.
class DashboardLiveTest : public testing_support::EngineWorld {
protected:
    // Starting at noon keeps midnight far off, so the short advances in a test stay within one
    // day.
    DashboardLiveTest() : EngineWorld(DateTime::local(2026, 3, 10, 12).microsecondsSinceEpoch()) {
        owner = device();
        use(owner);
        gateway = gatewayOf(owner);
        // No void PIN: "" rather than none, which would ask the server.
        auto settings = std::make_shared<RestaurantSettings>();
        settings->restaurantName = QStringLiteral("Spice Route");
        settings->voidPinHash = QString();
        run(SettingsRepository().saveSettings(settings));
        new SnackBarHost(&window);
        window.resize(1366, 768);
    }
    ~DashboardLiveTest() override {
        // The screen holds a reference to the container, so it must go first. takeCentralWidget()
        // hands the widget over to the caller, and gives null if the dashboard was never opened,
        // which delete accepts.
        delete window.takeCentralWidget();
        // Left to the order of the members, the container would be destroyed before the window and
        // the screen in it, so the teardown is done by hand: screen, subscription, container.
        mirror = state::ProviderSubscription();
        container.reset();
        // This body runs before the members are destroyed, so the store is cleared while the
        // gateway still exists.
        FirebaseService::setStore(nullptr);
    }

    QVariantMap billDoc(const QString &id, double total) {
        Bill b = testing_support::cashDiningBill(id, total);
        // The kitchen order id is derived from the bill id, T-1 giving WO-T-1, which is what the
        // cancel recorder is checked against.
        b.kitchenOrderId = QStringLiteral("WO-") + id;
        return testing_support::billDocument(b);
    }

    void openDashboard() {
        DashboardServices services;
        // Succeeds without fetching anything, so a bill that shows up must have come through the
        // live mirror.
        services.syncFromCloud = []() -> QCoro::Task<utils::Result<>> { co_return utils::Result<>(); };
        services.reportWinTillVersion = []() -> QCoro::Task<> { co_return; };
        services.checkForUpdate = [](QWidget *) -> QCoro::Task<> { co_return; };
        services.isShiftOpen = [](QString) -> QCoro::Task<bool> { co_return false; };
        std::vector<state::Override> overrides = testing_support::mirroringDesk(QStringLiteral("admin"));
        overrides.push_back(dashboardServicesProvider.overrideWithValue(services));
        overrides.push_back(kitchenOrderCancelProvider.overrideWithValue(
            KitchenOrderCancel([this](QString id, QString, QString) -> QCoro::Task<utils::Result<>> {
                // Records the order id and reports success, so the void flow carries on as if the
                // kitchen had accepted the cancellation.
                cancelledOrders << id;
                co_return utils::Result<>();
            })));
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        mirror =
            container->listen(billLiveSyncProvider, state::Listener<std::monostate>([](const auto *, const auto &) {}));
        // The window takes ownership of the screen at setCentralWidget(), so this pointer must not
        // be deleted.
        screen = new DashboardScreen(*container);
        window.setCentralWidget(screen);
        window.show();
        settle();
    }
    BillRowWidget *row(const QString &number) const {
        return window.findChild<BillRowWidget *>(names::billRow(number));
    }
    double shownTotal() const { return window.findChild<PriceText *>(names::salesTotal)->amount(); }
    QWidget *topOverlay() const {
        OverlayHost *host = window.findChild<OverlayHost *>();
        return host ? host->top() : nullptr;
    }

    testing_support::LocalBoxes boxes;
    testing_support::EngineDevice owner;
    std::unique_ptr<firebase::ClientCloudStore> gateway;
    QMainWindow window;
    std::unique_ptr<state::ProviderContainer> container;
    state::ProviderSubscription mirror;
    DashboardScreen *screen = nullptr;
    QStringList cancelledOrders;
};

TEST_F(DashboardLiveTest, ATillsBillShowsWithinASecondAndTheOwnersVoidReachesTheCloudAndTheKitchen) {
    openDashboard();
    EXPECT_EQ(shownTotal(), 0);
    // Written to the cloud and not to the local boxes, as a bill from another till would be.
    put(QStringLiteral("restaurants/u1/bills/T-1"), billDoc(QStringLiteral("T-1"), 250));
    advance(kBillSyncRefreshMs);  // the mirror's quiet 400 ms, well within a second
    ASSERT_NE(row(QStringLiteral("T-1")), nullptr);
    EXPECT_EQ(shownTotal(), 250);

    // The owner's "Void bill" (this container has the mirror's session, not a signed-in owner).
    auto voiding = voidBillFlow(screen, *container, *BillRepository().getById(QStringLiteral("T-1")));
    // The flow is a coroutine that waits on its dialog. Settling lets the dialog appear, and it
    // has to be answered before run() below waits for the flow to end.
    settle();
    ASSERT_NE(topOverlay(), nullptr);
    topOverlay()->findChild<QAbstractButton *>(voidNames::reasonPrefix + "1")->click();
    topOverlay()->findChild<AppButton *>(voidNames::confirm)->click();
    run(std::move(voiding));
    advance(100);

    EXPECT_EQ(shownTotal(), 0);
    // The voided bill keeps its row, but viewing is all that its menu still offers.
    EXPECT_EQ(row(QStringLiteral("T-1"))->menuEntries(), QStringList({names::menuEntry(QStringLiteral("view"))}));
    EXPECT_NE(window.findChild<QWidget *>(names::voidedRow(QStringLiteral("T-1"))), nullptr);
    // Read from the engine rather than from the local box, so this proves that the void was sent.
    const std::optional<QVariantMap> inCloud = stored(QStringLiteral("restaurants/u1/bills/T-1"));
    ASSERT_TRUE(inCloud);
    EXPECT_EQ(inCloud->value(QStringLiteral("isCancelled")), true);
    // Comparing the whole list also catches a second cancellation of the same order.
    EXPECT_EQ(cancelledOrders, QStringList({"WO-T-1"}));
}

}  // namespace
