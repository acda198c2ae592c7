#include "app/wiring/app_wiring.h"

#include "app/cloud/default_cloud.h"
#include "cloud/client/services/auth_client.h"
#include "cloud/value/error.h"
#include "core/billing/counter_seed.h"
#include "core/database/repositories/bill_repository.h"
#include "core/device/device_info_service.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/cloud_calls.h"
#include "core/firebase/device_session.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/services/client_services.h"
#include "core/printer/printer_providers.h"
#include "core/security/pin_hash.h"
#include "core/security/void_pin.h"
#include "features/auth/owner_landing.h"
#include "features/businesses/businesses_routes.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/dashboard/bill_live_sync.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/local_data/bill_freshness_notifier.h"
#include "features/loyalty/loyalty_receipt.h"
#include "features/reports/reports_providers.h"
#include "features/void_confirm/void_pin_check.h"
#include "features/waiter/waiter_providers.h"

#include <memory>

namespace app_wiring {

namespace {

// The gateway's device: the session box and local day close of the device's boxes, this
// installation's id, and the bill-number series a healed counter seeds.
class AppDeviceSession final : public firebase::BoxDeviceSession {
public:
    QCoro::Task<QString> deviceId() override { return DeviceInfoService::deviceId(); }
    QCoro::Task<> seedHealedCounter(QString counterId) override { return seedCounterFromCloud(std::move(counterId)); }
};

}  // namespace

state::Override kitchenOrderCancelOverride() {
    // A voided bill cancels its kitchen order on every device.
    return features::dashboard::kitchenOrderCancelProvider.overrideWith([](state::Ref &ref) -> KitchenOrderCancel {
        const features::waiter::WaiterOrderService orders = ref.watch(features::waiter::waiterOrderServiceProvider);
        return [orders](QString orderId, QString cancelledBy, QString reason) {
            return orders.cancelOrder(std::move(orderId), std::move(cancelledBy), std::move(reason));
        };
    });
}

state::Override billListInvalidationsOverride() {
    return features::dashboard::billListInvalidationsProvider.overrideWith([](state::Ref &) {
        features::dashboard::BillListInvalidations lists;
        // Bills written by other devices reach the reports too.
        lists.reportBills = [](state::ProviderContainer &container) {
            container.invalidate(features::reports::reportBillsProvider);
        };
        // Pay-later bills saved on another till reach this till's Pending list.
        lists.pendingBills = [](state::ProviderContainer &container) {
            container.invalidate(features::cashier::pendingBillsProvider);
        };
        // The dashboard's void takes the bill's lines out of the kitchen-station report.
        lists.counterReport = [](state::ProviderContainer &container) {
            container.invalidate(features::reports::counterReportProvider);
        };
        return lists;
    });
}

state::Override billFiguresOverride() {
    // A good bill refresh brings the dashboard's and the reports' figures up to date.
    return features::local_data::billFiguresProvider.overrideWithValue(features::local_data::BillFigures{
        &features::dashboard::dashboardDataProvider, &features::reports::reportBillsProvider});
}

state::Override voidPinServerOverride() {
    return features::void_confirm::voidPinServerProvider.overrideWithValue(VoidPin::Server{
        [](QString name, QVariant data) -> QCoro::Task<QVariant> {
            firebase::CloudFunctions *functions = FirebaseService::functions();
            if (!functions) throw cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("the cloud is not started"));
            auto call = functions->call(std::move(name), data.toMap(), std::nullopt);
            const QVariantMap answer = co_await call;
            co_return QVariant(answer);
        },
        [] { return FirebaseService::activeBusinessId(); }});
}

state::Override billJoinLinkOverride() {
    // A fresh bill's receipt carries the loyalty join QR when the restaurant asks for it.
    return billJoinLinkProvider.overrideWithValue(PrinterServiceNotifier::JoinLinkFor(
        [](const Bill &bill, const RestaurantSettings &settings) { return features::loyalty::loyaltyJoinUrlFor(bill, settings); }));
}

state::Override businessSwitcherOverride() {
    return owner_landing::businessSwitcherProvider.overrideWithValue(
        owner_landing::SwitcherHook(&openBusinessSwitcherOverRoot));
}

void connectDevice() {
    static AppDeviceSession device;
    FirebaseService::setDevice(&device);
}

void connectLocalServices() {
    // Every device and the server hash short PINs with the same pepper; a deployment that
    // changed it says so here.
    const QString pepper = qEnvironmentVariable("ZERBANO_PIN_PEPPER");
    if (!pepper.isEmpty()) PinHash::setPepper(pepper);
}

void connectCloudGateway() {
    static std::unique_ptr<firebase::ClientCloudStore> store;
    store = std::make_unique<firebase::ClientCloudStore>([]() -> std::optional<QString> {
        const auto auth = default_cloud::auth();
        if (!auth) return std::nullopt;
        if (const auto user = auth->currentUser()) return user->uid;
        return std::nullopt;
    });
    FirebaseService::setStore(store.get());
    firebase::connectCloudServices(default_cloud::functions(), default_cloud::auth(), default_cloud::storage());
}

}  // namespace app_wiring
