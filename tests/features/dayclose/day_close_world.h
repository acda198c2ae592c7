/*
 * Sets up what the cash screen's flows need, so that a test can run them and see what reached the
 * store. The constructor installs the gateway and signIn then builds the provider container, so
 * container is null until a test has signed in. Bills and settings go straight into the device's
 * boxes, while shifts and day closes reach the container as live lists. Cloud sync and the refresh
 * after a close are replaced by recorders the tests can read.
 */
#pragma once

// The cash screen's world: restaurant "u1" on one engine with two tills, the device's boxes,
// and a container signed in with a role whose cloud-facing providers the tests pin.

#include "cash_world.h"

#include "core/database/database_service.h"
#include "core/database/repositories/settings_repository.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "features/accounts/accounts_repository.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/day_close_services.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/order/device_order_service.h"
#include "platform/network_printer_link.h"
#include "support/local_boxes.h"

namespace cash_testing {

using features::dayclose::DayCloseServices;

using Orders = state::AsyncValue<std::vector<WaiterOrder>>;

class DayCloseWorld : public CashWorld {
protected:
    DayCloseWorld() {
        put("restaurants/u1", {{"name", "Spice Route"}});
        // The gateway's own writes (the day's mark) go through the first till.
        gateway =
            std::make_unique<firebase::ClientCloudStore>(first.db, []() -> std::optional<QString> { return "u1"; });
        FirebaseService::setStore(gateway.get());
    }
    ~DayCloseWorld() override {
        // FirebaseService was given a bare pointer, so it is cleared before gateway is freed; the
        // subscriptions go before the container they listen to.
        FirebaseService::setStore(nullptr);
        subscriptions.clear();
        container.reset();
        settle();
    }

    // Can be called again to change the role or the active orders: the old container is dropped
    // and a new one built, while synced and refreshedAfterClose keep their earlier contents.
    void signIn(const QString &role, Orders active = Orders::data({})) {
        subscriptions.clear();
        container.reset();
        AuthSession user;
        user.uid = "u1";
        user.role = role;
        user.name = role == "cashier" ? "Meera" : "Anita";
        // Starts from the device's own services, so just the two members set below differ from
        // them.
        auto services = std::make_shared<DayCloseServices>(features::dayclose::deviceDayCloseServices(
            features::waiter::deviceOrderService(cloud::Firestore::instance())));
        services->syncFromCloud = [this](DateTime since) -> QCoro::Task<utils::Result<>> {
            synced.push_back(since);
            co_return utils::Result<>();
        };
        services->dayClosed = [this](state::ProviderContainer &) { ++refreshedAfterClose; };
        // Fixed values keep these inputs from varying: no business-day start, no bills awaiting,
        // no movements and no purchases unless a test adds them.
        std::vector<state::Override> overrides{
            features::dayclose::cashUserProvider.overrideWithValue(user),
            features::dayclose::dayCloseServicesProvider.overrideWithValue(
                std::shared_ptr<const DayCloseServices>(services)),
            features::dayclose::businessDayStartProvider.overrideWithValue(
                state::AsyncValue<std::optional<DateTime>>::data(std::nullopt)),
            features::waiter::activeOrdersStreamProvider.overrideWithValue(active),
            features::waiter::closedAwaitingBillProvider.overrideWithValue(Orders::data({})),
            features::accounts::accountMovementsProvider.overrideWithValue(
                state::AsyncValue<std::vector<AccountMovement>>::data({})),
            features::accounts::purchasesForBalanceProvider.overrideWithValue(
                state::AsyncValue<std::vector<PurchaseBill>>::data({})),
            printerServiceProvider.overrideWith([](state::Ref &) {
                return std::make_unique<PrinterServiceNotifier>(
                    PrinterLinks{std::make_shared<TcpPrinterLink>(), nullptr, nullptr, nullptr}, false);
            }),
        };
        // The list is copied, not emptied, so an extra stays in force for later sign-ins until the
        // test removes it.
        for (const state::Override &extra : extraOverrides) overrides.push_back(extra);
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        // The shifts and day closes are live lists; the flows read what has arrived.
        subscriptions.push_back(container->listen(
            features::dayclose::todaysShiftsProvider,
            state::Listener<state::AsyncValue<std::vector<CashSession>>>([](const auto *, const auto &) {})));
        subscriptions.push_back(container->listen(
            features::dayclose::todaysDayClosesProvider,
            state::Listener<state::AsyncValue<std::vector<DayClose>>>([](const auto *, const auto &) {})));
        // Lets the first lists arrive, so shifts and day closes stored before signIn can be read
        // when it returns.
        settle();
    }
    void setCounters(int64_t counters) {
        changeSettings([counters](RestaurantSettings &s) { s.billingCounters = counters; });
    }
    // Edits the settings object in place and waits for the save, so the change is stored when this
    // returns.
    template <typename Change>
    void changeSettings(Change change) {
        auto settings = SettingsRepository().getSettings();
        change(*settings);
        run(SettingsRepository().saveSettings(settings));
    }
    // An empty session is stored as an empty string, not as no session; id doubles as the bill
    // number.
    void ring(const QString &id, const QString &session, const QString &method, double total) {
        Bill b;
        b.id = id;
        b.billNumber = id;
        b.dateTime = DateTime::now();
        b.sessionId = session;
        b.paymentMethod = method;
        b.subtotal = total;
        b.total = total;
        run(DatabaseService::billsBox().put(b.id, b));
    }
    // The bill must already be rung, since the result of get is dereferenced; it stays in the box,
    // marked as cancelled.
    void voidBill(const QString &id) {
        Bill b = *DatabaseService::billsBox().get(id);
        b.isCancelled = true;
        run(DatabaseService::billsBox().put(b.id, b));
    }
    CashSession storedShift(const QString &id) { return CashSession::fromMap(*stored(kSessions + id)); }

    // Declared before the container so that it is destroyed after it.
    testing_support::LocalBoxes boxes;
    std::unique_ptr<firebase::ClientCloudStore> gateway;
    std::unique_ptr<state::ProviderContainer> container;
    std::vector<state::ProviderSubscription> subscriptions;
    std::vector<DateTime> synced;
    int refreshedAfterClose = 0;
    // Put in place by the next signIn over the world's own.
    std::vector<state::Override> extraOverrides;
};

}  // namespace cash_testing
