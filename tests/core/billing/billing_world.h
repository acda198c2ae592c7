#pragma once

#include "core/billing/bill_number_allocator.h"
#include "core/billing/bill_number_hooks.h"
#include "core/database/repositories/settings_repository.h"
#include "device_world.h"
#include "models/bill.h"

#include <functional>

// Tills whose applications mint bill numbers: the series hooks are installed at every start.
class BillingWorld : public DeviceWorld {
public:
    ~BillingWorld() override { BillNumberAllocator::resetForTests(); }

    static std::shared_ptr<RestaurantSettings> settings() { return SettingsRepository().getSettings(); }
    // Changes the stored settings record (made from the defaults when none is stored).
    static void changeSettings(const std::function<void(RestaurantSettings &)> &change) {
        auto record = settings();
        change(*record);
        testing_support::runTask(
            DatabaseService::settingsBox().put(box::Key(DatabaseService::kSettingsKey), std::move(record)));
    }
    // A bill stored in this device's box, as a restore or the live bill sync puts it there.
    static void storeBill(const QString &number, bool cancelled = false) {
        Bill bill;
        bill.id = QStringLiteral("bill-") + number;
        bill.billNumber = number;
        bill.dateTime = DateTime::now();
        bill.isCancelled = cancelled;
        const box::Key key(bill.id);
        testing_support::runTask(DatabaseService::billsBox().put(key, std::move(bill)));
    }
    static QString next() { return testing_support::runTask(BillNumberAllocator::getNextBillNumber()).formatted; }
    // Puts this device on `counter` in the current scope without asking the cloud.
    void placeOnCounter(const QString &counter) {
        box::UntypedBox *infoBox = testing_support::runTask(device::openDeviceInfoBox());
        testing_support::runTask(infoBox->put(box::Key(*CounterIdentity::scopeKey()), box::Value(counter)));
        CounterIdentity::resetForTests();
    }

    void unassign() {
        box::UntypedBox *infoBox = testing_support::runTask(device::openDeviceInfoBox());
        testing_support::runTask(infoBox->remove(box::Key(*CounterIdentity::scopeKey())));
        CounterIdentity::resetForTests();
    }

protected:
    void onDeviceStarted() override {
        BillNumberAllocator::resetForTests();
    }
};
