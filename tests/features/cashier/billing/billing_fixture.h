#pragma once

// A till minting bills: its boxes, its cloud client and gateway on an in-process engine, a
// shift stream the test drives, and a container holding the billing service.

#include "core/billing/bill_number_allocator.h"
#include "core/database/repositories/bill_repository.h"
#include "core/database/repositories/settings_repository.h"
#include "core/firebase/client_cloud_store.h"
#include "core/utils/result.h"
#include "features/cashier/billing/billing_providers.h"
#include "features/cashier/order/current_order.h"
#include "features/dayclose/cash_session_providers.h"
#include "models/cash_session.h"
#include "models/waiter_order.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"
#include "support/test_support.h"
#include "tests/features/cashier/order/order_records.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace billing_testing {

using namespace features::cashier;
using Shift = std::optional<CashSession>;

using cashier_testing::line;

inline CurrentOrder cartOf(std::vector<BillItem> lines, std::optional<QString> method = QStringLiteral("Cash")) {
    CurrentOrder cart = CurrentOrder::fresh(QStringLiteral("Parcel"));
    cart.parcelSets = {ParcelSet{std::move(lines), 1}};
    cart.paymentMethod = std::move(method);
    return cart;
}

using cashier_testing::zone;

inline CashSession shift(const QString &id, const QString &counter, const QString &cashier = QStringLiteral("Asha")) {
    CashSession s;
    s.sessionId = id;
    s.counterId = counter;
    s.cashierName = cashier;
    return s;
}

class BillingWorld : public testing_support::EngineWorld {
protected:
    explicit BillingWorld(std::vector<state::Override> extra = {})
        : EngineWorld(DateTime::local(2026, 3, 14, 10, 0).microsecondsSinceEpoch()), container(withShift(extra)) {
        till = device();
        use(till);
        FirebaseService::setStore(&gateway);
        BillNumberAllocator::resetForTests();
        storeSettings([](RestaurantSettings &s) {
            s.restaurantName = QStringLiteral("Spice");
            s.gstPercentage = 0;
        });
        waitForIdentity();
    }
    // The overrides of a till's container: the shift stream the test drives, then `extra`.
    std::vector<state::Override> withShift(std::vector<state::Override> extra) {
        extra.insert(extra.begin(), features::dayclose::currentCashSessionProvider.overrideWith(
                                        [this](state::Ref &) { return shifts.stream(); }));
        return extra;
    }
    // The counter identity loads its box on a worker thread; it must be done before the boxes close.
    void waitForIdentity() {
        ASSERT_TRUE(testing_support::waitUntil(
            [&] { return container.read(features::dayclose::counterIdentityReadyProvider).hasValue(); }, 10'000, 1));
    }
    ~BillingWorld() override {
        // Box loads started on worker threads land before the boxes close.
        for (int i = 0; i < 20; ++i) {
            QEventLoop wait;
            QTimer::singleShot(1, &wait, &QEventLoop::quit);
            wait.exec();
        }
        settle();
        FirebaseService::setStore(nullptr);
        BillNumberAllocator::resetForTests();
    }

    template <typename Edit>
    void storeSettings(Edit edit) {
        auto settings = std::make_shared<RestaurantSettings>(*SettingsRepository().getSettings());
        edit(*settings);
        run(SettingsRepository().saveSettings(settings));
    }

    BillingService &service() { return *container.read(billingServiceProvider); }
    utils::Result<Bill> tryMint(CurrentOrder cart, GenerateBillOptions options = {}) {
        return run(service().generateBill(std::move(cart), std::move(options)));
    }
    // A bill that must be minted (a failure ends the test with its cause).
    Bill mint(CurrentOrder cart, GenerateBillOptions options = {}) {
        utils::Result<Bill> minted = tryMint(std::move(cart), std::move(options));
        if (!minted) throw std::runtime_error(minted.failure().cause.toStdString());
        return std::move(minted).value();
    }
    // A shift delivered to the provider, read once so the provider holds it.
    void openShift(const Shift &value) {
        auto sub = container.listen(features::dayclose::currentCashSessionProvider,
                                    state::Listener<state::AsyncValue<Shift>>([](const auto *, const auto &) {}));
        shifts.add(value);
        keep.push_back(std::move(sub));
    }
    // The running number at the end of a bill number ("ZRBW0042" -> 42).
    static int64_t runningNumber(const QString &billNumber) {
        int start = billNumber.size();
        while (start > 0 && billNumber.at(start - 1).isDigit()) --start;
        return billNumber.mid(start).toLongLong();
    }

    testing_support::EngineDevice till;
    firebase::ClientCloudStore gateway;
    testing_support::LocalBoxes boxes;
    state::StreamEmitter<Shift> shifts;
    state::ProviderContainer container;
    std::vector<state::ProviderSubscription> keep;
};

}  // namespace billing_testing

namespace billing_testing {

using cashier_testing::kitchenLine;

// A round of a seat closed by a waiter: created `minute` minutes after 10:00 and closed later.
inline WaiterOrder round(const QString &id, int minute, std::vector<WaiterOrderItem> items,
                         const QString &batch = QStringLiteral("batch-1"),
                         const QString &method = QStringLiteral("Cash")) {
    WaiterOrder order;
    order.id = id;
    order.items = std::move(items);
    order.tableNumber = 3;
    order.seatNumber = 1;
    order.status = OrderStatus::completed;
    order.createdAt = DateTime::local(2026, 3, 14, 10, minute);
    order.updatedAt = DateTime::local(2026, 3, 14, 10, minute + 1);
    order.paymentMethod = method;
    order.closeBatchId = batch.isEmpty() ? std::nullopt : std::optional<QString>(batch);
    order.orderNumber = id.toUpper();
    return order;
}

}  // namespace billing_testing
