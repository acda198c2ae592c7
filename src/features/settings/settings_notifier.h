#pragma once

#include "core/database/repositories/settings_repository.h"
#include "core/state/business_scoped.h"
#include "core/state/providers.h"
#include "core/utils/result.h"
#include "features/settings/open_counters.h"
#include "models/channel_charge.h"
#include "models/restaurant_settings.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The loyalty choices the loyalty settings save together.
struct LoyaltyChoice {
    QString scheme{};
    QStringList earnItemIds{};
    std::optional<QString> rewardItemId{};  // none keeps the current reward item
    int64_t stampsNeeded = 0;
    int64_t pointsNeeded = 0;
    int64_t headStart = 0;
    int64_t expiryDays = 0;
    bool receiptQr = false;
    double moneyPerPoint = 0;
    double rewardValue = 0;
};

// The settings every screen reads, and the one place where screens change them. The state is
// the record object: after a reload or a successful save it is the stored record itself, so the
// in-place changes of the printer service and the bill-number series show through it. Every
// operation assigns a new copy (listeners hear of a different object only), synchronously,
// before anything is awaited.
//   update…: the state only; the screen stores it later with save().
//   set…, add…, remove…: the state, then save(); the result is save()'s.
// A refused change is a failure whose message says why; nothing is stored.
class SettingsNotifier final : public state::StateNotifier<std::shared_ptr<RestaurantSettings>> {
public:
    SettingsNotifier(SettingsRepository repository, OpenCountersQuery openCounters);

    // Stores the current state and starts its cloud push; a failure ("Could not save") when the
    // box write failed (the state keeps its change).
    QCoro::Task<utils::Result<>> save();
    // The stored record (or an unstored default) again; unsaved changes are dropped.
    void reload();

    // One of the record's texts as given (restaurantName, address, billFooter, …).
    void updateText(QString RestaurantSettings::*field, const QString &text);
    void updateNameAr(const QString &nameAr);
    void updateUpiId(const QString &upiId);
    void updateGstPercentage(double percent);
    // After the main printer was disconnected: forgets its name and address in the state.
    void updatePrinter();

    QCoro::Task<utils::Result<>> setCountry(QString country);
    // None or an empty text removes the logo.
    QCoro::Task<utils::Result<>> setLogoUrl(std::optional<QString> url);
    QCoro::Task<utils::Result<>> setRestaurantLocation(double lat, double lng);
    // One of the record's plain on/off switches (quickBill, kotBeep, waDayCloseReport, …).
    QCoro::Task<utils::Result<>> setSwitch(bool RestaurantSettings::*field, bool on);
    QCoro::Task<utils::Result<>> setBusinessHours(QStringList hours);
    // Negative values become 0.
    QCoro::Task<utils::Result<>> setDeliveryCharges(double baseCharge, double flatCharge, double freeRadiusKm,
                                                    double perKm);
    // Clamped to 0..100.
    QCoro::Task<utils::Result<>> setMaxDiscountPercent(double percent);
    // A blank or missing PIN removes the void PIN.
    QCoro::Task<utils::Result<>> setVoidPin(std::optional<QString> pin);
    QCoro::Task<utils::Result<>> setVatInclusive(bool on);
    QCoro::Task<utils::Result<>> setOwnerWhatsapp(QString number);
    // "" means any device.
    QCoro::Task<utils::Result<>> setKotPrinterDeviceId(QString deviceId);
    QCoro::Task<utils::Result<>> updatePaperWidth(int64_t width);
    // Stamps the switch-on time; switching off clears it.
    QCoro::Task<utils::Result<>> setKitchenDisplayEnabled(bool on);
    QCoro::Task<utils::Result<>> setEnabledChannels(QStringList channels);
    // A rate of 0 or below removes the channel's entry.
    QCoro::Task<utils::Result<>> setChannelCommission(QString channel, double rate);
    // None removes the channel's entry: it follows `vatInclusive` again.
    QCoro::Task<utils::Result<>> setChannelVatMode(QString channel, std::optional<bool> inclusive);
    // Replaces the channel's charges; charges without a name or value are dropped.
    QCoro::Task<utils::Result<>> setChannelCharges(QString channel, std::vector<ChannelCharge> charges);
    // A change of scheme restarts the cards (stamps `loyaltyResetAt`).
    QCoro::Task<utils::Result<>> setLoyalty(LoyaltyChoice loyalty);

    // Refused for a blank name or one already there in any letter case.
    QCoro::Task<utils::Result<>> addExpenseCategory(QString name);
    QCoro::Task<utils::Result<>> addInventoryCategory(QString name);
    // Refused with customPaymentMethodNameError's message for the name.
    QCoro::Task<utils::Result<>> addPaymentMethod(QString name);
    // Always store, even when nothing was removed.
    QCoro::Task<utils::Result<>> removeExpenseCategory(QString name);
    QCoro::Task<utils::Result<>> removeInventoryCategory(QString name);
    QCoro::Task<utils::Result<>> removePaymentMethod(QString name);

    std::optional<QString> paymentMethodNameError(const QString &name) const;
    // The counters whose open shift forbids reducing the count to `count` (sorted ids).
    QCoro::Task<QStringList> countersBlockingCountChange(int64_t count);
    // The same, telling whether the open shifts could be read at all.
    struct CounterChangeCheck {
        QStringList blocking;
        bool checked = true;
    };
    QCoro::Task<CounterChangeCheck> checkCounterChange(int64_t count);
    // Refused (openShiftMessage) while a counter above the new count has an open shift.
    QCoro::Task<utils::Result<>> setBillingCounters(int64_t count);

private:
    void assign(RestaurantSettings next);
    QCoro::Task<utils::Result<>> assignAndSave(RestaurantSettings next);
    QCoro::Task<utils::Result<>> setChanges(const RestaurantSettings::Changes &changes);
    QCoro::Task<utils::Result<>> addCategory(QStringList RestaurantSettings::*list, QString name);
    QCoro::Task<utils::Result<>> removeEntry(QStringList RestaurantSettings::*list, QString name);

    SettingsRepository repository_;
    OpenCountersQuery openCounters_;
};

inline const auto settingsRepositoryProvider =
    state::Provider<SettingsRepository>("settingsRepository", [](state::Ref &) { return SettingsRepository(); });

// The current settings record: watch it to rebuild on every change; change it through its notifier.
inline const auto settingsProvider = state::StateNotifierProvider<SettingsNotifier>("settings", [](state::Ref &ref) {
    return std::make_unique<SettingsNotifier>(ref.read(settingsRepositoryProvider),
                                              ref.read(openCountersQueryProvider));
});
ZERBANO_RELOADED_FROM_BOX(settingsProvider, state::ReloadSlot::settings);
