/*
 * Prepares what a bill's receipt says about loyalty: the progress or reward lines, and the join
 * link for a bill without a phone. For the lines, the container function gathers settings, reward
 * name and the cards of the bill's key, and passes them to a function that works from its
 * arguments alone. Reward names are reduced to plain ASCII before they are placed in a line.
 */
#include "features/loyalty/loyalty_receipt.h"

#include "core/firebase/firebase_service.h"
#include "core/region/current/current_region.h"
#include "core/utils/number_format.h"
#include "features/loyalty/loyalty_key.h"
#include "features/loyalty/loyalty_providers.h"
#include "features/menu/menu_providers.h"
#include "features/settings/settings_notifier.h"
#include "models/ordering_host.h"
#include "models/settings_rules.h"

namespace features::loyalty {

// Blanks are remembered and written only before the next kept character, so leading and trailing
// ones vanish and runs shrink to one: "  Masala   Chai " gives "Masala Chai". Other characters
// outside printable ASCII are dropped without a substitute, so a name in another script can come
// out empty.
QString asciiOnly(const QString &text) {
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Tabs and line breaks print as a blank, like runs of blanks.
        if (u == ' ' || (u >= 0x09 && u <= 0x0D)) {
            blank = true;
            continue;
        }
        if (u < 0x20 || u > 0x7E) continue;
        if (blank && !out.isEmpty()) out.append(QLatin1Char(' '));
        blank = false;
        out.append(c);
    }
    return out;
}

QStringList loyaltyReceiptLines(const Bill &bill, const CardMap &cards, bool moneyReward, bool points,
                                const QString &rewardName, const RegionConfig &region) {
    QString reward = asciiOnly(rewardName);
    // A menu item reads as "FREE Samosa"; a money reward already ends in "OFF" and stays as it is.
    if (!reward.isEmpty() && !moneyReward) reward.prepend(QStringLiteral("FREE "));
    // A redemption is handled before the card lookup, so its lines print even when no card is
    // found.
    if (bill.isLoyaltyRedemption()) {
        return {
            reward.isEmpty() ? QStringLiteral("REWARD REDEEMED") : QStringLiteral("REWARD REDEEMED: ") + reward,
            points ? QStringLiteral("Your points start again today") : QStringLiteral("Your card starts again today")};
    }
    const auto card = cardFor(cards, bill.loyaltyPhone, region);
    if (!card) return {};
    const QString label = points ? QStringLiteral("POINTS") : QStringLiteral("STAMP CARD");
    const QString progress =
        label + QLatin1Char(' ') + QString::number(card->count) + QLatin1Char('/') + QString::number(card->target);
    // With 7 of 10 stamps and the reward Samosa this prints "STAMP CARD 7/10" and "3 more visits =
    // FREE Samosa"; at 9 of 10 it says "1 more visit".
    if (card->count < card->target) {
        const int64_t n = card->target - card->count;
        const QString unit = points ? (n == 1 ? QStringLiteral("point") : QStringLiteral("points"))
                                    : (n == 1 ? QStringLiteral("visit") : QStringLiteral("visits"));
        const QString tail = reward.isEmpty() ? QStringLiteral(" to your reward") : QStringLiteral(" = ") + reward;
        return {progress, QString::number(n) + QStringLiteral(" more ") + unit + tail};
    }
    // The count may pass the target and is printed as it is, such as "STAMP CARD 12/10 - CARD
    // FULL".
    return {progress + QStringLiteral(" - ") + (points ? QStringLiteral("REWARD READY") : QStringLiteral("CARD FULL")),
            reward.isEmpty() ? QStringLiteral("Ask for your reward on your next visit")
                             : QStringLiteral("Next visit: ") + reward};
}

QString rewardNameOf(const RestaurantSettings &settings, const RegionConfig &region, const QString &menuItemName) {
    // A money value above zero wins over the menu item: 50 gives the region's short currency
    // followed by "50.00 OFF".
    if (settings.loyaltyRewardValue > 0)
        return region.currencyShort + QLatin1Char(' ') + fmt::fixed(settings.loyaltyRewardValue, 2) +
               QStringLiteral(" OFF");
    return menuItemName;
}

QStringList loyaltyLinesForContainer(state::ProviderContainer &container, const Bill &bill) {
    const auto settings = container.read(settingsProvider);
    if (!loyaltyEnabled(*settings)) return {};
    // The lines below are computed straight from the stored bills. This call is for the readers of
    // the shared cards, whose cached value may predate this bill.
    container.invalidate(loyaltyCardsProvider);
    const RegionConfig &region = ::region::of(*settings);
    const QString key = loyaltyKeyOf(bill.loyaltyPhone, region);
    QString itemName;
    // The menu is read only when no money value is set. An unset or unknown item id leaves the
    // name empty, and the lines then speak of "your reward".
    if (settings->loyaltyRewardValue <= 0) {
        const QString itemId = settings->loyaltyRewardItemId.value_or(QString());
        for (const auto &item : container.read(features::menu::menuItemsProvider)) {
            if (item.id == itemId) {
                itemName = item.name;
                break;
            }
        }
    }
    const LoyaltyRules rules = rulesOf(*settings, DateTime::now());
    return loyaltyReceiptLines(bill, cardsForKey(key, rules), settings->loyaltyRewardValue > 0,
                               settings->loyaltyScheme == QLatin1String("points"),
                               rewardNameOf(*settings, region, itemName), region);
}

std::optional<QString> loyaltyJoinUrlFor(const Bill &bill, const RestaurantSettings &settings) {
    if (!loyaltyEnabled(settings) || !settings.loyaltyReceiptQr) return std::nullopt;
    // A bill that already has a number needs no link, since a claim would not replace it.
    if (bill.loyaltyPhone && !bill.loyaltyPhone->isEmpty()) return std::nullopt;
    const auto uid = FirebaseService::safeRestaurantUid();
    if (!uid || uid->isEmpty()) return std::nullopt;
    // The path ends in the bill's id, so the link points to this one bill: id 42 gives "/j/42".
    return ordering_host::customerLink(*uid, QStringLiteral("/j/") + bill.id, FirebaseService::activeBusinessId());
}

}  // namespace features::loyalty
