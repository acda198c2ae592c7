/*
 * Answers questions about bill numbers, loyalty, commission, tax and partner charges from a
 * settings record that it only reads. Commission and tax texts go through firstValueFor, which
 * splits entries with splitEntry and stops at the first matching key; a miss falls back to a
 * default. The loyalty functions branch on isPointsScheme, so target, card size and enabled state
 * follow the same scheme.
 */
#include "models/settings_rules.h"

namespace {

struct Entry {
    QString key;
    QString value;
};

// "<key>:<value>" with blanks trimmed on both sides; none when the first ":" is missing or first.
std::optional<Entry> splitEntry(const QString &text) {
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // Only the first colon splits, so "web:a:b" gives the key "web" and the value "a:b".
    if (colon <= 0) return std::nullopt;
    return Entry{text.left(colon).trimmed(), text.mid(colon + 1).trimmed()};
}

// The value of the first entry whose key equals `key`.
std::optional<QString> firstValueFor(const QStringList &entries, const QString &key) {
    for (const QString &text : entries) {
        const auto entry = splitEntry(text);
        if (entry && entry->key == key) return entry->value;
    }
    return std::nullopt;
}

bool hasReward(const RestaurantSettings &s) {
    return s.loyaltyRewardValue > 0 || (s.loyaltyRewardItemId && !s.loyaltyRewardItemId->isEmpty());
}

}  // namespace

QString formatBillNumber(const RestaurantSettings &settings, int64_t number, const QString &seriesMarker) {
    // With prefix "ZRB" and marker "A", 7 gives "ZRBA0007"; 12345 is already wider than four and
    // stays whole.
    return settings.billPrefix + seriesMarker + QString::number(number).rightJustified(4, QLatin1Char('0'));
}

bool isPointsScheme(const RestaurantSettings &settings) {
    return settings.loyaltyScheme == QLatin1String("points");
}

int64_t loyaltyTarget(const RestaurantSettings &settings) {
    return isPointsScheme(settings) ? settings.loyaltyPointsNeeded : settings.loyaltyStampsNeeded;
}

int64_t loyaltyCardSize(const RestaurantSettings &settings) {
    return loyaltyTarget(settings) + settings.loyaltyHeadStart;
}

bool loyaltyEnabled(const RestaurantSettings &s) {
    if (isPointsScheme(s)) return s.loyaltyPointsNeeded > 0 && s.loyaltyMoneyPerPoint > 0 && hasReward(s);
    return s.loyaltyStampsNeeded > 0 && !s.loyaltyEarnItemIds.isEmpty() && hasReward(s);
}

double commissionFor(const RestaurantSettings &settings, const QString &channel) {
    const auto value = firstValueFor(settings.channelCommission, channel);
    if (!value) return 0;
    bool ok = false;
    const double rate = value->toDouble(&ok);
    // A first match with an unreadable rate gives 0; later entries for the same channel are not
    // tried.
    return ok ? rate : 0;
}

bool vatInclusiveFor(const RestaurantSettings &settings, const std::optional<QString> &channel) {
    const QString key = channel.value_or(QString()).trimmed();
    if (key.isEmpty()) return settings.vatInclusive;
    const auto value = firstValueFor(settings.channelVatMode, key);
    // An entry with any value other than "1" means not inclusive; only a missing entry falls back
    // to the record's switch.
    return value ? *value == QLatin1String("1") : settings.vatInclusive;
}

std::vector<ChannelCharge> chargesFor(const RestaurantSettings &settings, const QString &channel) {
    std::vector<ChannelCharge> out;
    for (ChannelCharge &charge : ChannelCharge::decodeAll(settings.channelCharges))
        if (charge.channel == channel) out.push_back(std::move(charge));
    return out;
}
