/*
 * Keeps one settings record under a fixed key. getSettings hands out the stored instance itself,
 * so the update methods change what other holders see even before the write. The country, printer
 * and kitchen printer updates write to the box alone through putStored; saveSettings also starts a
 * cloud push, and updateBillingCounters builds on it.
 */
#include "core/database/repositories/settings_repository.h"

#include "core/database/database_service.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"

#include <algorithm>
#include <stdexcept>

namespace {

box::TypedBox<RestaurantSettings> &settingsBox() {
    return DatabaseService::settingsBox();
}

box::Key settingsKey() {
    return box::Key(DatabaseService::kSettingsKey);
}

// Fields that belong to this device or to the bill-number series. Other code changes them in
// place on the stored record, so the stored values are the current ones.
void takeDeviceFields(RestaurantSettings &into, const RestaurantSettings &stored) {
    into.printerName = stored.printerName;
    into.printerAddress = stored.printerAddress;
    into.printerType = stored.printerType;
    into.printerWriteCharUuid = stored.printerWriteCharUuid;
    into.kotPrinters = stored.kotPrinters;
    into.lastBillNumber = stored.lastBillNumber;
    into.lastBillNumberWin = stored.lastBillNumberWin;
    into.lastBillNumberCounter = stored.lastBillNumberCounter;
    into.lastBillNumberCounterId = stored.lastBillNumberCounterId;
    into.billingCounters = stored.billingCounters;
}

}  // namespace

// With nothing stored, each call makes a fresh default record that is not put in the box; changes
// to it last only once saved.
std::shared_ptr<RestaurantSettings> SettingsRepository::getSettings() const {
    if (auto stored = settingsBox().get(settingsKey(), nullptr)) return stored;
    return std::make_shared<RestaurantSettings>(RestaurantSettings::defaults());
}

QCoro::Task<> SettingsRepository::putStored(std::shared_ptr<RestaurantSettings> settings) const {
    co_await settingsBox().put(settingsKey(), std::move(settings));
}

QCoro::Task<> SettingsRepository::saveSettings(std::shared_ptr<RestaurantSettings> settings) const {
    if (!settings) throw std::invalid_argument("There is no settings record to save");
    // Compares pointers: the stored instance keeps its own edits, while a separate copy takes the
    // current device fields. A copy still at bill number 40 when the record has reached 43 is
    // saved with 43, so the series does not step back.
    if (auto stored = settingsBox().get(settingsKey(), nullptr); stored && stored != settings) {
        takeDeviceFields(*settings, *stored);
    }
    // Passed as a copy of the pointer, since the push below still reads the record.
    co_await putStored(settings);
    // The push logs its own failures; the caller has what it waited for.
    async::fireAndForget(FirebaseService::syncSettings(*settings), QStringLiteral("settings"));
}

QCoro::Task<> SettingsRepository::seedCountryLocal(QString country) const {
    country = country.trimmed();
    if (country.isEmpty()) co_return;
    auto settings = getSettings();
    if (settings->country == country) co_return;
    settings->country = country;
    co_await putStored(std::move(settings));
}

// No address or name clears the stored one.
QCoro::Task<> SettingsRepository::updatePrinter(std::optional<QString> address, std::optional<QString> name,
                                                QString printerType) const {
    auto settings = getSettings();
    settings->printerName = std::move(name);
    settings->printerAddress = std::move(address);
    settings->printerType = std::move(printerType);
    co_await putStored(std::move(settings));
}

QCoro::Task<> SettingsRepository::updateKotPrinters(std::vector<KotPrinter> printers) const {
    auto settings = getSettings();
    settings->kotPrinters = std::move(printers);
    co_await putStored(std::move(settings));
}

QCoro::Task<> SettingsRepository::updateBillingCounters(qint64 count) const {
    // Below 2 means none and 9 is the ceiling: 1 gives 0, 4 stays 4, 12 gives 9.
    const qint64 n = count < 2 ? 0 : std::min<qint64>(count, 9);
    auto settings = getSettings();
    if (n == 0 && settings->billingCounters == 0) co_return;
    // Read before the first wait, so the push goes to the restaurant that was current when the
    // call began. An unchanged count above 0 skips the save but is still pushed.
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    if (settings->billingCounters != n) {
        settings->billingCounters = n;
        co_await saveSettings(settings);
    }
    co_await FirebaseService::pushBillingCounters(n, root);
}
