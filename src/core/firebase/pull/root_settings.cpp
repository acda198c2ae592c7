/*
 * Turns the cloud's root document into the settings record a device stores, merged with what the
 * device already holds. One table ties each shared key to a member and to a rule for when the key
 * is missing, and settingsFromRoot walks it. The void PIN hash and the bill counters stay outside
 * the table because they have merge rules of their own, applied to the record once it is built.
 * The restore calls raiseBillCounters last, just before storing, to take in numbers issued while
 * it ran.
 */
#include "core/firebase/pull/root_settings.h"

#include "core/billing/counter_series.h"
#include "core/device/counter_identity.h"
#include "models/loose_map_read.h"
#include "models/map_read.h"

#include <algorithm>
#include <array>
#include <variant>

namespace firebase::pull {

namespace {

using RS = RestaurantSettings;

using Member = std::variant<QString RS::*, std::optional<QString> RS::*, double RS::*, std::optional<double> RS::*,
                            int64_t RS::*, bool RS::*, QStringList RS::*, std::optional<DateTime> RS::*>;

// How a missing key is filled: by the default only, or by the fallback record's value in the
// pulls named.
enum class Fills { DefaultOnly, OnSyncBack, Always };

// The member's type also picks how the value is read, so tying a key to a member of another type
// changes the parsing too. `fills` counts only when readKey answers false: a value read from the
// root wins over the fallback.
struct SharedKey {
    const char *key;
    Member member;
    Fills fills;
    // Whole numbers: any number cut toward zero. Lists: each entry's text form.
    bool loose = false;
};

constexpr auto Def = Fills::DefaultOnly;
// Outside a sync back, a missing key of this group stays at its default even when a fallback
// record is given.
constexpr auto Sync = Fills::OnSyncBack;
constexpr auto All = Fills::Always;

// The shared settings keys of the root document ("paperWidth" stays the device's).
const std::array<SharedKey, 55> kSharedKeys = {{
    {"restaurantName", &RS::restaurantName, Def},
    {"address", &RS::address, Def},
    {"phone", &RS::phone, Def},
    {"gstin", &RS::gstin, Def},
    {"gstPercentage", &RS::gstPercentage, Def},
    {"numberOfTables", &RS::numberOfTables, Def},
    {"billPrefix", &RS::billPrefix, Def},
    {"billFooter", &RS::billFooter, Def},
    {"seatsPerTable", &RS::seatsPerTable, Def},
    {"splitKotByStation", &RS::splitKotByStation, Def},
    {"autoPrintKot", &RS::autoPrintKot, Def},
    {"parcelPreBill", &RS::parcelPreBill, Def},
    {"kotPrinterDeviceId", &RS::kotPrinterDeviceId, Def},
    {"deliveryUseGps", &RS::deliveryUseGps, Def},
    {"ownerWhatsapp", &RS::ownerWhatsapp, Sync},
    {"waShiftCloseReport", &RS::waShiftCloseReport, Sync},
    {"waDayCloseReport", &RS::waDayCloseReport, Sync},
    {"waTillAutoOpen", &RS::waTillAutoOpen, Sync},
    {"kitchenDisplayEnabled", &RS::kitchenDisplayEnabled, All},
    {"kitchenDisplayEnabledAt", &RS::kitchenDisplayEnabledAt, All},
    {"quickBill", &RS::quickBill, All},
    {"customExpenseCategories", &RS::customExpenseCategories, All, true},
    {"upiId", &RS::upiId, All},
    {"maxDiscountPercent", &RS::maxDiscountPercent, All},
    {"logoUrl", &RS::logoUrl, All},
    {"country", &RS::country, All},
    {"restaurantLat", &RS::restaurantLat, All},
    {"restaurantLng", &RS::restaurantLng, All},
    {"deliveryBaseCharge", &RS::deliveryBaseCharge, All},
    {"deliveryPerKm", &RS::deliveryPerKm, All},
    {"deliveryFreeRadiusKm", &RS::deliveryFreeRadiusKm, All},
    {"deliveryFlatCharge", &RS::deliveryFlatCharge, All},
    {"vatInclusive", &RS::vatInclusive, All},
    {"fastAddCashier", &RS::fastAddCashier, All},
    {"restaurantNameAr", &RS::restaurantNameAr, All},
    {"businessHours", &RS::businessHours, All, true},
    {"onlineOrderingEnabled", &RS::onlineOrderingEnabled, All},
    {"deliveryOtpRequired", &RS::deliveryOtpRequired, All},
    {"enabledChannels", &RS::enabledChannels, All},
    {"channelCommission", &RS::channelCommission, All},
    {"channelVatMode", &RS::channelVatMode, All},
    {"customInventoryCategories", &RS::customInventoryCategories, All, true},
    {"customPaymentMethods", &RS::customPaymentMethods, All, true},
    {"channelCharges", &RS::channelCharges, All, true},
    {"loyaltyStampsNeeded", &RS::loyaltyStampsNeeded, All, true},
    {"loyaltyEarnItemIds", &RS::loyaltyEarnItemIds, All, true},
    {"loyaltyRewardItemId", &RS::loyaltyRewardItemId, All},
    {"loyaltyHeadStart", &RS::loyaltyHeadStart, All, true},
    {"loyaltyExpiryDays", &RS::loyaltyExpiryDays, All, true},
    {"loyaltyReceiptQr", &RS::loyaltyReceiptQr, All},
    {"loyaltyScheme", &RS::loyaltyScheme, All},
    {"loyaltyMoneyPerPoint", &RS::loyaltyMoneyPerPoint, All},
    {"loyaltyPointsNeeded", &RS::loyaltyPointsNeeded, All, true},
    {"loyaltyRewardValue", &RS::loyaltyRewardValue, All},
    {"loyaltyResetAt", &RS::loyaltyResetAt, All},
}};

// Joins one lambda per member type into a single visitor. There is no catch-all, so a type added
// to Member without a lambda in readKey does not compile.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

// Reads the key into `out`; false when the root lacks it (a date text that does not parse
// counts as lacking).
bool readKey(RS &out, const SharedKey &k, const MapReader &r) {
    const QString key = QString::fromLatin1(k.key);
    // Leaving `out` untouched here lets the caller keep the default or copy the fallback's value.
    if (!r.has(key)) return false;
    bool read = true;
    // `loose` matters only to the whole-number and list members; a loose 4.9 is read as 4.
    std::visit(Overloaded{
                   [&](QString RS::*m) { out.*m = r.text(key); },
                   [&](std::optional<QString> RS::*m) { out.*m = r.optionalText(key); },
                   [&](double RS::*m) { out.*m = r.amount(key); },
                   [&](std::optional<double> RS::*m) { out.*m = r.optionalAmount(key); },
                   [&](int64_t RS::*m) { out.*m = k.loose ? r.truncated(key) : r.integer(key); },
                   [&](bool RS::*m) { out.*m = r.flag(key); },
                   [&](QStringList RS::*m) {
                       if (!k.loose) {
                           out.*m = r.textList(key);
                           return;
                       }
                       // The texts are gathered aside and assigned at the end, so the member never
                       // holds half a list.
                       QStringList texts;
                       for (const QVariant &e : r.list(key)) texts << textForm(e);
                       out.*m = texts;
                   },
                   [&](std::optional<DateTime> RS::*m) {
                       const std::optional<DateTime> at = DateTime::tryParse(*r.optionalText(key));
                       if (at) out.*m = at;
                       // Answering false lets settingsFromRoot fall back: an unreadable
                       // "kitchenDisplayEnabledAt" takes the fallback's date when there is a
                       // fallback, and otherwise keeps its default.
                       read = at.has_value();
                   },
               },
               k.member);
    return read;
}

void copyKey(RS &to, const RS &from, const SharedKey &k) {
    // One member pointer serves both records, so the types always match. An empty optional in
    // `from` is copied as empty.
    std::visit([&](auto m) { to.*m = from.*m; }, k.member);
}

bool fillsFromFallback(Fills fills, SettingsPull pull) {
    // With "ownerWhatsapp" missing from the root, a sync back takes the fallback's value and a
    // full restore does not; a missing "restaurantName" takes the default in either.
    return fills == Fills::Always || (fills == Fills::OnSyncBack && pull == SettingsPull::SyncBack);
}

}  // namespace

RestaurantSettings settingsFromRoot(const QVariantMap &root, const QString &what, SettingsPull pull,
                                    const RestaurantSettings *fallback, const RestaurantSettings *device) {
    const MapReader r(root, what);
    RestaurantSettings out;
    // The declared size of kSharedKeys must equal its number of rows, because a spare slot would
    // be walked here with a null key.
    for (const SharedKey &k : kSharedKeys) {
        if (readKey(out, k, r)) continue;
        if (fallback && fillsFromFallback(k.fills, pull)) copyKey(out, *fallback, k);
    }
    // Runs last so the device's own fields win over whatever the loop set. `device` is separate
    // from `fallback` because a restore after a business switch or owner change passes no fallback
    // yet still keeps these fields.
    if (device) out.copyDeviceFields(*device);
    return out;
}

std::optional<QString> voidPinHashFrom(const QVariantMap &root, const QString &what, const SecurityRead &security,
                                       const RestaurantSettings *fallback) {
    const QString key = QStringLiteral("voidPinHash");
    const MapReader r(root, what);
    switch (security.outcome) {
        case SecurityRead::Outcome::Found:
            // A security document that was found decides alone; neither the root's copy nor the
            // fallback is looked at.
            return MapReader(security.data, what + QStringLiteral("/private/security")).text(key);
        case SecurityRead::Outcome::Missing:
            // The server has confirmed there is no security document, so the root is the only
            // source and the device's old hash is not brought back.
            return r.text(key);
        case SecurityRead::Outcome::Failed:
            break;
    }
    // Only a failed read gets here. It says nothing about the hash, so the root's copy and then
    // the fallback's are kept instead of dropping the PIN over a lost connection.
    if (r.has(key)) return r.text(key);
    return fallback ? fallback->voidPinHash : std::nullopt;
}

void mergeBillCounters(RestaurantSettings &out, const QVariantMap &root, const QString &what,
                       const RestaurantSettings *local) {
    const MapReader r(root, what);
    const RestaurantSettings none;
    // A default record stands in for a missing local one, so the merges below need no null checks.
    const RestaurantSettings &mine = local ? *local : none;

    out.billingCounters =
        r.has(QStringLiteral("billingCounters")) ? r.integer(QStringLiteral("billingCounters")) : mine.billingCounters;
    // Worked out from `out` after billingCounters is set, so it sees the merged count and not the
    // device's old one.
    const CounterSeries series = CounterSeries::active(out);

    // The larger side wins, so a number issued here that the cloud has not seen is not issued
    // again: 120 here and 118 in the cloud gives 120, and so does the reverse.
    out.lastBillNumber = std::max(mine.lastBillNumber, r.integer(QStringLiteral("lastBillNumber")));
    out.lastBillNumberWin = std::max(mine.lastBillNumberWin, r.integer(QStringLiteral("lastBillNumberWin")));
    // The counter pair is taken from the device alone, and a primary series returns with it as
    // copied.
    out.lastBillNumberCounterId = mine.lastBillNumberCounterId;
    out.lastBillNumberCounter = mine.lastBillNumberCounter;
    if (series.isPrimary) return;
    // A counter pair of another counter means nothing for this one.
    const int64_t held = series.readCounter(mine);
    // The same rule for this counter's own series, whose root field is named by counterField: 40
    // held and 37 in the cloud writes 40.
    series.writeCounter(out, std::max(held, r.integer(series.counterField)));
}

// Does in one call what the restore's buildSettings does in steps. `device` is both the fallback
// and the source of the device fields; when it is null, missing keys stay at their defaults.
RestaurantSettings settingsFromCloud(const QVariantMap &root, const QString &what, const SecurityRead &security,
                                     const RestaurantSettings *device) {
    RestaurantSettings built = settingsFromRoot(root, what, SettingsPull::SyncBack, device, device);
    built.voidPinHash = voidPinHashFrom(root, what, security, device);
    mergeBillCounters(built, root, what, device);
    return built;
}

// Can only raise the numbers in `out`: 120 built from the cloud and 123 stored by bills issued
// meanwhile gives 123. Both records must belong to the same business and owner, so storeSettings
// skips this call after a switch, or one business's numbers would run on in another.
void raiseBillCounters(RestaurantSettings &out, const RestaurantSettings &stored) {
    out.lastBillNumber = std::max(out.lastBillNumber, stored.lastBillNumber);
    out.lastBillNumberWin = std::max(out.lastBillNumberWin, stored.lastBillNumberWin);
    const CounterSeries series = CounterSeries::active(out);
    if (series.isPrimary) return;
    // Both sides are read through the series chosen from `out`, since that is the record about to
    // be stored.
    series.writeCounter(out, std::max(series.readCounter(out), series.readCounter(stored)));
}

}  // namespace firebase::pull
