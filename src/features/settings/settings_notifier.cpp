/*
 * Settings edits run through one path: a copy of the current record is changed, assign() publishes
 * it as the new state, and save() hands that state to the repository. Refusals are decided before
 * the copy is made, so a refused edit leaves both the state and the store as they were. The
 * billing counters go the other way round: open shifts are checked first, the repository writes
 * the count, and reload() then brings the stored record into the state.
 */
#include "features/settings/settings_notifier.h"

#include "core/security/pin_hash.h"
#include "core/utils/date_time.h"
#include "features/settings/billing_counter_texts.h"
#include "features/settings/payment_method_names.h"
#include "features/settings/settings_log.h"
#include "models/loose_map_read.h"

#include <algorithm>
#include <exception>

using features::settings::settingsLog;

namespace {

const QString kNotSaved = QStringLiteral("Could not save");

// Gives methods that are not coroutines a finished, failed task to return. The texts are taken by
// value so that they live in the coroutine's own frame.
QCoro::Task<utils::Result<>> refused(QString message, QString cause) {
    co_return utils::Failure{std::move(message), std::move(cause)};
}

// Only values below zero change: -2.5 gives 0, while 3 stays 3.
double notNegative(double value) {
    return value < 0 ? 0 : value;
}

// Entries "<channel>:<value>" of every channel but `channel`; a key is compared trimmed,
// the channel as given.
QStringList withoutChannel(const QStringList &entries, const QString &channel) {
    QStringList kept;
    for (const QString &entry : entries) {
        // The key is the text before the first colon, so " web :10" goes when `channel` is "web".
        // An entry without a colon is compared as a whole. A `channel` passed with spaces around
        // it matches nothing.
        if (entry.section(QLatin1Char(':'), 0, 0).trimmed() != channel) kept << entry;
    }
    return kept;
}

// The number a counter id stands for; 1 for an id that is no whole number.
int64_t counterNumber(const QString &id) {
    bool ok = false;
    const int64_t n = id.trimmed().toLongLong(&ok);
    // " 3 " gives 3 and "A" gives 1. Counter 1 is kept by every count change, so an id that cannot
    // be read never blocks one in checkCounterChange().
    return ok ? n : 1;
}

}  // namespace

// The base class is initialised before the members, so the first state has to come from the
// parameter and not from repository_, which does not exist yet at that point.
SettingsNotifier::SettingsNotifier(SettingsRepository repository, OpenCountersQuery openCounters)
    : StateNotifier(repository.getSettings()), repository_(repository), openCounters_(std::move(openCounters)) {}

void SettingsNotifier::assign(RestaurantSettings next) {
    // A new object is made each time, so whoever still holds the previous pointer keeps the old
    // record unchanged.
    setState(std::make_shared<RestaurantSettings>(std::move(next)));
}

QCoro::Task<utils::Result<>> SettingsNotifier::assignAndSave(RestaurantSettings next) {
    // The order matters: save() takes the record from state(), so the new one must be in place
    // first.
    assign(std::move(next));
    return save();
}

QCoro::Task<utils::Result<>> SettingsNotifier::setChanges(const RestaurantSettings::Changes &changes) {
    // A field left out of `changes` keeps its current value. Emptying an optional field therefore
    // needs a copy edited by hand, as in setLogoUrl().
    return assignAndSave(state()->copyWith(changes));
}

QCoro::Task<utils::Result<>> SettingsNotifier::save() {
    // Held in the coroutine's frame, this pointer keeps the notifier alive until the write ends,
    // even if its provider lets go of it meanwhile.
    auto self = shared_from_this();
    // The pointer to the current record is taken here, before anything is awaited. An edit made
    // while the write runs publishes another object and needs a save of its own.
    auto saving = utils::attempt(repository_.saveSettings(state()), kNotSaved, settingsLog, QStringLiteral("save"));
    co_return co_await std::move(saving);
}

void SettingsNotifier::reload() {
    try {
        setState(repository_.getSettings());
    } catch (const std::exception &) {
        // After a failed read the state stays as it was. The caller is not told; only the log
        // shows it.
        settingsLog(QStringLiteral("reload failed: %1").arg(utils::currentCause()));
    }
}

// ---- state only ------------------------------------------------------------------------------

void SettingsNotifier::updateText(QString RestaurantSettings::*field, const QString &text) {
    // The member pointer picks the text, so one method serves the name, address, phone and tax
    // number alike.
    RestaurantSettings next = state()->copyWith();
    next.*field = text;
    assign(std::move(next));
}
void SettingsNotifier::updateNameAr(const QString &nameAr) {
    assign(state()->copyWith({.restaurantNameAr = nameAr.trimmed()}));
}
void SettingsNotifier::updateUpiId(const QString &upiId) {
    assign(state()->copyWith({.upiId = upiId.trimmed()}));
}
void SettingsNotifier::updateGstPercentage(double percent) {
    assign(state()->copyWith({.gstPercentage = percent}));
}

void SettingsNotifier::updatePrinter() {
    // Both optionals are emptied directly on a plain copy. Nothing reaches the store until a
    // save() follows.
    RestaurantSettings next = state()->copyWith();
    next.printerName.reset();
    next.printerAddress.reset();
    assign(std::move(next));
}

// ---- change and store ------------------------------------------------------------------------

QCoro::Task<utils::Result<>> SettingsNotifier::setCountry(QString country) {
    return setChanges({.country = country});
}

QCoro::Task<utils::Result<>> SettingsNotifier::setLogoUrl(std::optional<QString> url) {
    // Only a real link goes through Changes. For an empty text the optional itself is reset, so
    // the record holds no logo instead of an empty link.
    if (url && !url->isEmpty()) return setChanges({.logoUrl = *url});
    RestaurantSettings next = state()->copyWith();
    next.logoUrl.reset();  // copyWith cannot clear it
    return assignAndSave(std::move(next));
}

QCoro::Task<utils::Result<>> SettingsNotifier::setRestaurantLocation(double lat, double lng) {
    return setChanges({.restaurantLat = lat, .restaurantLng = lng});
}

QCoro::Task<utils::Result<>> SettingsNotifier::setSwitch(bool RestaurantSettings::*field, bool on) {
    RestaurantSettings next = state()->copyWith();
    next.*field = on;
    return assignAndSave(std::move(next));
}

QCoro::Task<utils::Result<>> SettingsNotifier::setBusinessHours(QStringList hours) {
    return setChanges({.businessHours = std::move(hours)});
}

QCoro::Task<utils::Result<>> SettingsNotifier::setDeliveryCharges(double baseCharge, double flatCharge,
                                                                  double freeRadiusKm, double perKm) {
    // The initialisers follow the declaration order of Changes, as C++ demands, and not the order
    // of the parameters. A baseCharge of -3 is stored as 0.
    return setChanges({.deliveryBaseCharge = notNegative(baseCharge),
                       .deliveryPerKm = notNegative(perKm),
                       .deliveryFreeRadiusKm = notNegative(freeRadiusKm),
                       .deliveryFlatCharge = notNegative(flatCharge)});
}

QCoro::Task<utils::Result<>> SettingsNotifier::setMaxDiscountPercent(double percent) {
    // 130 is stored as 100 and -5 as 0.
    return setChanges({.maxDiscountPercent = std::clamp(percent, 0.0, 100.0)});
}

QCoro::Task<utils::Result<>> SettingsNotifier::setVoidPin(std::optional<QString> pin) {
    RestaurantSettings next = state()->copyWith();
    // Trimming comes before hashing, so spaces typed around the PIN do not become part of it. Only
    // the salted hash enters the record, never the PIN itself.
    const QString trimmed = pin ? pin->trimmed() : QString();
    // The empty text means "no PIN" and makes the push delete the cloud's copy.
    next.voidPinHash = trimmed.isEmpty() ? QString() : PinHash::hashSalted(trimmed);
    return assignAndSave(std::move(next));
}

QCoro::Task<utils::Result<>> SettingsNotifier::setVatInclusive(bool on) {
    return setChanges({.vatInclusive = on});
}
QCoro::Task<utils::Result<>> SettingsNotifier::setOwnerWhatsapp(QString number) {
    return setChanges({.ownerWhatsapp = number.trimmed()});
}
QCoro::Task<utils::Result<>> SettingsNotifier::setKotPrinterDeviceId(QString deviceId) {
    return setChanges({.kotPrinterDeviceId = std::move(deviceId)});
}
// Stores at once, unlike the other update… methods, which leave that to a later save().
QCoro::Task<utils::Result<>> SettingsNotifier::updatePaperWidth(int64_t width) {
    return setChanges({.paperWidth = width});
}

QCoro::Task<utils::Result<>> SettingsNotifier::setKitchenDisplayEnabled(bool on) {
    RestaurantSettings next = state()->copyWith({.kitchenDisplayEnabled = on});
    // Set on the copy because switching off has to empty the optional. Switching on while already
    // on stamps a new time.
    next.kitchenDisplayEnabledAt = on ? std::optional<DateTime>(DateTime::now()) : std::nullopt;
    return assignAndSave(std::move(next));
}

QCoro::Task<utils::Result<>> SettingsNotifier::setEnabledChannels(QStringList channels) {
    return setChanges({.enabledChannels = std::move(channels)});
}

QCoro::Task<utils::Result<>> SettingsNotifier::setChannelCommission(QString channel, double rate) {
    // The channel's old entry goes before the new one is appended, so a channel has one entry at
    // most. With "app:5" and "web:10", a new rate for "app" ends up after "web".
    QStringList entries = withoutChannel(state()->channelCommission, channel);
    if (rate > 0) entries << channel + QLatin1Char(':') + numberText(rate);
    return setChanges({.channelCommission = std::move(entries)});
}

QCoro::Task<utils::Result<>> SettingsNotifier::setChannelVatMode(QString channel, std::optional<bool> inclusive) {
    QStringList entries = withoutChannel(state()->channelVatMode, channel);
    // Three outcomes: for "web", true gives "web:1", false gives "web:0", and no value adds
    // nothing.
    if (inclusive) entries << channel + (*inclusive ? QStringLiteral(":1") : QStringLiteral(":0"));
    return setChanges({.channelVatMode = std::move(entries)});
}

QCoro::Task<utils::Result<>> SettingsNotifier::setChannelCharges(QString channel, std::vector<ChannelCharge> charges) {
    QStringList entries;
    // The argument only decides which old entries go: those of other channels are decoded and
    // encoded again. The new charges are encoded as they stand, so the caller fills in their
    // channel.
    for (const ChannelCharge &kept : ChannelCharge::decodeAll(state()->channelCharges)) {
        if (kept.channel != channel) entries << kept.encode();
    }
    for (const ChannelCharge &charge : charges) {
        // When no charge passes this test, or the list is empty, the channel simply ends up
        // without charges.
        if (!charge.name.trimmed().isEmpty() && charge.value > 0) entries << charge.encode();
    }
    return setChanges({.channelCharges = std::move(entries)});
}

QCoro::Task<utils::Result<>> SettingsNotifier::setLoyalty(LoyaltyChoice loyalty) {
    // The comparison has to come before the new scheme is set. The stamp is assigned to the state
    // first, and setChanges() below copies that state, so the stamp and the new scheme are stored
    // by the same save. Listeners hear of two records: one with the new stamp and the old scheme,
    // then the complete one. Saving with the same scheme leaves the stamp alone.
    if (state()->loyaltyScheme != loyalty.scheme) {
        RestaurantSettings restarted = state()->copyWith();
        restarted.loyaltyResetAt = DateTime::now().toIso8601String();
        assign(std::move(restarted));
    }
    RestaurantSettings::Changes changes;
    changes.loyaltyScheme = loyalty.scheme;
    changes.loyaltyEarnItemIds = loyalty.earnItemIds;
    changes.loyaltyRewardItemId = loyalty.rewardItemId;
    changes.loyaltyStampsNeeded = loyalty.stampsNeeded;
    changes.loyaltyPointsNeeded = loyalty.pointsNeeded;
    changes.loyaltyHeadStart = loyalty.headStart;
    changes.loyaltyExpiryDays = loyalty.expiryDays;
    changes.loyaltyReceiptQr = loyalty.receiptQr;
    changes.loyaltyMoneyPerPoint = loyalty.moneyPerPoint;
    changes.loyaltyRewardValue = loyalty.rewardValue;
    return setChanges(changes);
}

// ---- lists -----------------------------------------------------------------------------------

QCoro::Task<utils::Result<>> SettingsNotifier::addCategory(QStringList RestaurantSettings::*list, QString name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return refused(QStringLiteral("Type a name"), QStringLiteral("blank name"));
    // With "Tea" in the list, " tea " is refused: the name is trimmed first and both sides are
    // compared in lower case. The stored entry keeps the letter case it was typed in.
    const QString lower = trimmed.toLower();
    // This refers into the live record, so it is read for the last time while `next` is built,
    // before assignAndSave() replaces that record.
    const QStringList &current = (*state()).*list;
    if (std::any_of(current.begin(), current.end(), [&](const QString &c) { return c.toLower() == lower; })) {
        return refused(QStringLiteral("\"%1\" is already in the list").arg(trimmed),
                       QStringLiteral("already in the list"));
    }
    RestaurantSettings next = state()->copyWith();
    next.*list = current + QStringList{trimmed};
    return assignAndSave(std::move(next));
}

QCoro::Task<utils::Result<>> SettingsNotifier::removeEntry(QStringList RestaurantSettings::*list, QString name) {
    RestaurantSettings next = state()->copyWith();
    QStringList kept = next.*list;
    // The match is exact, letter case and spaces included, and repeated entries all go.
    kept.removeAll(name);
    next.*list = std::move(kept);
    return assignAndSave(std::move(next));
}

QCoro::Task<utils::Result<>> SettingsNotifier::addExpenseCategory(QString name) {
    return addCategory(&RestaurantSettings::customExpenseCategories, std::move(name));
}
QCoro::Task<utils::Result<>> SettingsNotifier::addInventoryCategory(QString name) {
    return addCategory(&RestaurantSettings::customInventoryCategories, std::move(name));
}
QCoro::Task<utils::Result<>> SettingsNotifier::removeExpenseCategory(QString name) {
    return removeEntry(&RestaurantSettings::customExpenseCategories, std::move(name));
}
QCoro::Task<utils::Result<>> SettingsNotifier::removeInventoryCategory(QString name) {
    return removeEntry(&RestaurantSettings::customInventoryCategories, std::move(name));
}
QCoro::Task<utils::Result<>> SettingsNotifier::removePaymentMethod(QString name) {
    return removeEntry(&RestaurantSettings::customPaymentMethods, std::move(name));
}

std::optional<QString> SettingsNotifier::paymentMethodNameError(const QString &name) const {
    return customPaymentMethodNameError(name, state()->customPaymentMethods);
}

QCoro::Task<utils::Result<>> SettingsNotifier::addPaymentMethod(QString name) {
    // The error text serves as both the message and the cause of the failure. The name is checked
    // as typed and stored trimmed.
    if (const std::optional<QString> error = paymentMethodNameError(name)) return refused(*error, *error);
    RestaurantSettings next = state()->copyWith();
    next.customPaymentMethods = next.customPaymentMethods + QStringList{name.trimmed()};
    return assignAndSave(std::move(next));
}

// ---- billing counters ------------------------------------------------------------------------

QCoro::Task<QStringList> SettingsNotifier::countersBlockingCountChange(int64_t count) {
    auto checking = checkCounterChange(count);
    const CounterChangeCheck check = co_await std::move(checking);
    // The `checked` flag is dropped here, so an empty list can also mean that the open shifts
    // could not be read. A caller that must tell the two apart uses checkCounterChange().
    co_return check.blocking;
}

QCoro::Task<SettingsNotifier::CounterChangeCheck> SettingsNotifier::checkCounterChange(int64_t count) {
    auto self = shared_from_this();
    // Compares with the stored count, not with the state, which may hold unsaved changes. With
    // fewer than two counters stored there is none to take away, so nothing can block.
    const int64_t stored = repository_.getSettings()->billingCounters;
    if (stored < 2) co_return CounterChangeCheck{};
    // Counts below 2 become 0 and counts above 9 become 9. With 5 stored, a count of 3 gives n = 3
    // and keep = 3, so open shifts on 4 and 5 block. A count of 1 gives n = 0 and keep = 1, so 2
    // to 5 block. A count of 12 gives 9, which is no reduction, and the open shifts are not even
    // read.
    const int64_t n = count < 2 ? 0 : std::min<int64_t>(count, 9);
    if (n >= stored) co_return CounterChangeCheck{};
    const int64_t keep = n >= 2 ? n : 1;

    std::optional<QStringList> open;
    std::exception_ptr failure;
    try {
        open = co_await openCounters_();
    } catch (...) {
        failure = std::current_exception();
    }
    // Unread, nothing counts as open: the change goes on, and the caller says it was not checked.
    if (failure) settingsLog(QStringLiteral("open counters unknown: %1").arg(utils::errorText(failure)));

    CounterChangeCheck check;
    check.checked = open.has_value();
    for (const QString &id : open.value_or(QStringList())) {
        // An id reported more than once is listed once. The later sort is by text.
        if (counterNumber(id) > keep && !check.blocking.contains(id)) check.blocking << id;
    }
    check.blocking.sort();
    co_return check;
}

QCoro::Task<utils::Result<>> SettingsNotifier::setBillingCounters(int64_t count) {
    auto self = shared_from_this();
    try {
        // Inside the try, so that an exception from the check, such as a failed read of the stored
        // settings, also comes back as a failure instead of leaving the coroutine.
        const QStringList blocking = co_await countersBlockingCountChange(count);
        if (!blocking.isEmpty()) {
            const QString counters = blocking.join(QStringLiteral(", "));
            settingsLog(QStringLiteral("billingCounters change to %1 refused — open shifts on counter %2")
                            .arg(count)
                            .arg(counters));
            co_return utils::Failure{features::settings::openShiftMessage(blocking),
                                     QStringLiteral("open shifts on counter ") + counters};
        }
        co_await repository_.updateBillingCounters(count);
    } catch (...) {
        auto failure = utils::failureOf(kNotSaved);
        settingsLog(QStringLiteral("billingCounters change to %1 failed: %2").arg(count).arg(failure.cause));
        co_return failure;
    }
    // The state changes only now, after the write, so a refused or failed change leaves it
    // untouched. The reload also drops edits made with the update… methods and not yet saved.
    reload();
    co_return utils::Result<>();
}
