#pragma once

#include "core/database/repositories/settings_repository.h"
#include "core/state/business_scoped.h"
#include "core/state/providers.h"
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
class SettingsNotifier final : public state::StateNotifier<std::shared_ptr<RestaurantSettings>> {
public:
    SettingsNotifier(SettingsRepository repository, OpenCountersQuery openCounters);

    // Stores the current state and starts its cloud push; false when the box write failed
    // (the state keeps its change).
    QCoro::Task<bool> save();
    // The stored record (or an unstored default) again; unsaved changes are dropped.
    void reload();

    void updateName(const QString &name);
    void updateAddress(const QString &address);
    void updatePhone(const QString &phone);
    void updateGstin(const QString &gstin);
    void updateNameAr(const QString &nameAr);
    void updateUpiId(const QString &upiId);
    void updateGstPercentage(double percent);
    void updateBillFooter(const QString &footer);
    void updateBillPrefix(const QString &prefix);
    // After the main printer was disconnected: forgets its name and address in the state.
    void updatePrinter();

    QCoro::Task<bool> setCountry(QString country);
    // None or an empty text removes the logo.
    QCoro::Task<bool> setLogoUrl(std::optional<QString> url);
    QCoro::Task<bool> setRestaurantLocation(double lat, double lng);
    QCoro::Task<bool> setQuickBill(bool on);
    QCoro::Task<bool> setFastAddCashier(bool on);
    QCoro::Task<bool> setBusinessHours(QStringList hours);
    // Negative values become 0.
    QCoro::Task<bool> setDeliveryCharges(double baseCharge, double flatCharge, double freeRadiusKm, double perKm);
    QCoro::Task<bool> setDeliveryUseGps(bool on);
    QCoro::Task<bool> setDeliveryOtpRequired(bool on);
    QCoro::Task<bool> setOnlineOrderingEnabled(bool on);
    // Clamped to 0..100.
    QCoro::Task<bool> setMaxDiscountPercent(double percent);
    // A blank or missing PIN removes the void PIN.
    QCoro::Task<bool> setVoidPin(std::optional<QString> pin);
    QCoro::Task<bool> setVatInclusive(bool on);
    QCoro::Task<bool> setWaTillAutoOpen(bool on);
    QCoro::Task<bool> setWaDayCloseReport(bool on);
    QCoro::Task<bool> setWaShiftCloseReport(bool on);
    QCoro::Task<bool> setOwnerWhatsapp(QString number);
    // "" means any device.
    QCoro::Task<bool> setKotPrinterDeviceId(QString deviceId);
    QCoro::Task<bool> updatePaperWidth(int64_t width);
    QCoro::Task<bool> setParcelPreBill(bool on);
    // Stamps the switch-on time; switching off clears it.
    QCoro::Task<bool> setKitchenDisplayEnabled(bool on);
    QCoro::Task<bool> setSplitKot(bool on);
    QCoro::Task<bool> setAutoPrintKot(bool on);
    QCoro::Task<bool> setKotAutoPrintHere(bool on);
    QCoro::Task<bool> setKotBeep(bool on);
    QCoro::Task<bool> setCompatPrintMode(bool on);
    QCoro::Task<bool> setEnabledChannels(QStringList channels);
    // A rate of 0 or below removes the channel's entry.
    QCoro::Task<bool> setChannelCommission(QString channel, double rate);
    // None removes the channel's entry: it follows `vatInclusive` again.
    QCoro::Task<bool> setChannelVatMode(QString channel, std::optional<bool> inclusive);
    // Replaces the channel's charges; charges without a name or value are dropped.
    QCoro::Task<bool> setChannelCharges(QString channel, std::vector<ChannelCharge> charges);
    // A change of scheme restarts the cards (stamps `loyaltyResetAt`).
    QCoro::Task<bool> setLoyalty(LoyaltyChoice loyalty);

    // False for a blank name or one already there in any letter case.
    QCoro::Task<bool> addExpenseCategory(QString name);
    QCoro::Task<bool> addInventoryCategory(QString name);
    // False when customPaymentMethodNameError has a message for the name.
    QCoro::Task<bool> addPaymentMethod(QString name);
    // Always store, even when nothing was removed.
    QCoro::Task<bool> removeExpenseCategory(QString name);
    QCoro::Task<bool> removeInventoryCategory(QString name);
    QCoro::Task<bool> removePaymentMethod(QString name);

    std::optional<QString> paymentMethodNameError(const QString &name) const;
    // The counters whose open shift forbids reducing the count to `count` (sorted ids).
    QCoro::Task<QStringList> countersBlockingCountChange(int64_t count);
    // The same, telling whether the open shifts could be read at all.
    struct CounterChangeCheck {
        QStringList blocking;
        bool checked = true;
    };
    QCoro::Task<CounterChangeCheck> checkCounterChange(int64_t count);
    // Refused (false) while a counter above the new count has an open shift.
    QCoro::Task<bool> setBillingCounters(int64_t count);

private:
    void assign(RestaurantSettings next);
    QCoro::Task<bool> assignAndSave(RestaurantSettings next);
    QCoro::Task<bool> setChanges(const RestaurantSettings::Changes &changes);
    QCoro::Task<bool> addCategory(QStringList RestaurantSettings::*list, QString name);
    QCoro::Task<bool> removeEntry(QStringList RestaurantSettings::*list, QString name);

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
