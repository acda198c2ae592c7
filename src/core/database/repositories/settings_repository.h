#pragma once

#include "models/restaurant_settings.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// Access to the device's one settings record: the box "settings", key "restaurant_settings".
// Holds no state; make one wherever it is needed. The record handed out is the stored object
// itself, so a change made in place on it is seen by every holder.
class SettingsRepository {
public:
    // The stored record, or a fresh default record (not stored) when the box holds none.
    std::shared_ptr<RestaurantSettings> getSettings() const;

    // Stores the record (completes when the box write is done), then starts its cloud push
    // without waiting. The device's printer choices and the bill-number counters are taken
    // from the record stored at this moment: other code changes those in place on the stored
    // record, and a copy made earlier must not write its stale values back.
    QCoro::Task<> saveSettings(std::shared_ptr<RestaurantSettings> settings) const;

    // Sets the trimmed country on the stored record (the default record when none is stored)
    // when it differs; a blank code does nothing. No cloud push.
    QCoro::Task<> seedCountryLocal(QString country) const;

    // The main printer of this device; stays on the device.
    QCoro::Task<> updatePrinter(std::optional<QString> address, std::optional<QString> name,
                                QString printerType = QStringLiteral("bluetooth")) const;
    // The kitchen station printers of this device; stays on the device.
    QCoro::Task<> updateKotPrinters(std::vector<KotPrinter> printers) const;

    // Clamps n (below 2: 0, above 9: 9), stores it when it changed and, unless it stays 0,
    // waits for its push to the cloud root (the push's result is ignored).
    QCoro::Task<> updateBillingCounters(qint64 count) const;

private:
    QCoro::Task<> putStored(std::shared_ptr<RestaurantSettings> settings) const;
};
