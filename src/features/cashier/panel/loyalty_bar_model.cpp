/*
 * Turns the cart, the settings and a linked card into the loyalty texts and decisions, without
 * widgets or state of its own. A redeem takes two steps: planRedeem reads the cart and answers a
 * plan, then applyRedeem writes that plan through the cart's notifier. The discount type "loyalty"
 * on the cart marks an applied reward, so loyaltyStatus and canRedeem both test for it.
 */
#include "features/cashier/panel/loyalty_bar_model.h"

#include "core/region/region_config.h"
#include "features/cashier/order/current_order_notifier.h"
#include "features/loyalty/loyalty_key.h"
#include "models/restaurant_settings.h"
#include "models/settings_rules.h"

namespace features::cashier {

using features::loyalty::CardMap;
using features::loyalty::LoyaltyCard;

namespace {
// Keeps ASCII digits alone, so "+12 34-5" gives "12345" and digits of other scripts are dropped.
QString digitsOf(const QString &text) {
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    return digits;
}
}  // namespace

QString loyaltyPrompt(const RestaurantSettings &settings) {
    return isPointsScheme(settings) ? QStringLiteral("Points — add mobile") : QStringLiteral("Stamp card — add mobile");
}

QString maskedPhone(const QString &phone) {
    return QStringLiteral("•••") + (phone.size() < 4 ? phone : phone.right(4));
}

QString loyaltyStatus(const RestaurantSettings &settings, const std::optional<LoyaltyCard> &card,
                      const CurrentOrder &cart) {
    const bool points = isPointsScheme(settings);
    // Tested before the full card: a full card whose reward is on the bill reads "Reward applied",
    // not "Reward ready".
    if (cart.discountType == QStringLiteral("loyalty")) return QStringLiteral("Reward applied");
    if (card && card->isFull())
        return points ? QStringLiteral("Reward ready") : QStringLiteral("Card full — reward ready");
    // Without a card the head start stands in for the count: a head start of 2 on a size of 10
    // reads "2 / 10 stamps".
    const int64_t count = card ? card->count : settings.loyaltyHeadStart;
    return QStringLiteral("%1 / %2 %3")
        .arg(count)
        .arg(loyaltyCardSize(settings))
        .arg(points ? QStringLiteral("points") : QStringLiteral("stamps"));
}

bool canRedeem(const std::optional<LoyaltyCard> &card, const CurrentOrder &cart) {
    return card && card->isFull() && cart.discountType != QStringLiteral("loyalty");
}

AttachOutcome resolveAttach(const QString &typed, const CardMap &cards, const RegionConfig &region) {
    const QString digits = digitsOf(typed);
    // The whole text is tried as a number first. The digit search runs only when that gives no
    // key, and two or more matches leave the key empty instead of picking one.
    QString key = features::loyalty::loyaltyKeyOf(typed, region);
    if (key.isEmpty() && !digits.isEmpty()) {
        const std::vector<LoyaltyCard> matches = features::loyalty::searchCards(cards, digits);
        if (matches.size() == 1) key = matches.front().key;
    }
    if (!key.isEmpty()) return {key, QString()};
    if (!digits.isEmpty())
        return {std::nullopt, QStringLiteral("No card ends with %1 — type the full mobile number.").arg(digits)};
    return {std::nullopt, QStringLiteral("Enter a mobile number.")};
}

bool redeemsOnAttach(const CurrentOrder &cart, const RestaurantSettings &settings,
                     const std::optional<LoyaltyCard> &card) {
    if (cart.discountType || !card || !card->isFull()) return false;
    // planRedeem uses the same limit, so a bill that passes here is not refused there for its
    // size. With a reward of 50, a subtotal of 49.996 passes and 49.99 does not.
    if (settings.loyaltyRewardValue > 0 && cart.subtotal() < settings.loyaltyRewardValue - 0.005) return false;
    return true;
}

RedeemPlan planRedeem(const CurrentOrder &cart, const RestaurantSettings &settings, const std::vector<MenuItem> &menu) {
    RedeemPlan plan;
    const RegionConfig &region = RegionConfig::fromCountry(settings.country);
    const double reward = settings.loyaltyRewardValue;
    // A money reward wins over an item reward: the item id is looked at only when the value is
    // zero or less.
    if (reward > 0) {
        const double subtotal = cart.subtotal();
        if (subtotal < reward - 0.005) {
            plan.message = QStringLiteral(
                               "This bill is only %1 and the reward is worth %2. Add it to a larger bill so the "
                               "customer gets the full value.")
                               .arg(region.money(subtotal), region.money(reward));
            // The plan starts as refused, so setting the message alone is enough to refuse.
            return plan;
        }
        plan.kind = RedeemPlan::Kind::money;
        plan.reason = isPointsScheme(settings) ? QStringLiteral("Points reward") : QStringLiteral("Stamp reward");
        plan.value = reward;
        return plan;
    }
    const QString itemId = settings.loyaltyRewardItemId.value_or(QString());
    const MenuItem *item = nullptr;
    for (const MenuItem &m : menu)
        if (m.id == itemId) {
            item = &m;
            break;
        }
    if (!item) {
        plan.message = QStringLiteral("The reward item is no longer on the menu — pick a new one in Settings.");
        return plan;
    }
    plan.kind = RedeemPlan::Kind::item;
    plan.item = *item;
    // Names follow the order of the combo's ids; an id that is not on the menu is skipped.
    for (const QString &id : item->comboItemIds)
        for (const MenuItem &m : menu)
            if (m.id == id) {
                plan.comboNames << m.name;
                break;
            }
    plan.reason = QStringLiteral("Free %1").arg(item->name);
    plan.value = cart.unitPriceFor(*item);
    return plan;
}

void applyRedeem(CurrentOrderNotifier &cart, const RedeemPlan &plan) {
    if (plan.kind == RedeemPlan::Kind::refused) return;
    // The item is present whenever the kind is item, because planRedeem sets the two together.
    if (plan.kind == RedeemPlan::Kind::item) cart.addItemWithQty(*plan.item, 1, 1, plan.comboNames);
    cart.setDiscount(plan.reason, QStringLiteral("loyalty"), plan.value);
}

}  // namespace features::cashier
