/*
 * Computes what the loyalty page shows and stores from a LoyaltyDraft, without touching a widget.
 * draftOf() fills the draft from the stored settings, chooseScheme() adjusts it, the text and cost
 * functions read it, loyaltySaveError() judges it and choiceOf() turns it back into fields to
 * store. Functions that take both `stored` and `draft` compare what customers have today with what
 * a save would bring. No state is kept here: results follow from the arguments, apart from
 * activeBusinessNow(), which asks FirebaseService.
 */
#include "features/loyalty/loyalty_settings_model.h"

#include "core/firebase/firebase_service.h"
#include "core/region/region_config.h"
#include "core/utils/number_format.h"
#include "models/settings_rules.h"

#include <algorithm>
#include <cmath>

namespace features::loyalty {

namespace {

// The pointer aims into the caller's `menu`, so it holds only while that vector lives unchanged.
// Null means the id is not on the menu, which callers must handle.
const MenuItem *itemOf(const std::vector<MenuItem> &menu, const QString &id) {
    const auto found = std::find_if(menu.begin(), menu.end(), [&](const MenuItem &item) { return item.id == id; });
    return found == menu.end() ? nullptr : &*found;
}

}  // namespace

// Zero or negative targets and rates become usable starting values, so the page opens with 10
// stamps, 500 points and 1 per point. Such zeros are normal: choiceOf() writes 0 as the target of
// the scheme not in use, and for both schemes when loyalty is off.
LoyaltyDraft draftOf(const RestaurantSettings &settings) {
    LoyaltyDraft draft;
    draft.on = loyaltyEnabled(settings);
    draft.points = settings.loyaltyScheme == QStringLiteral("points");
    draft.needed = settings.loyaltyStampsNeeded > 0 ? int(settings.loyaltyStampsNeeded) : 10;
    draft.pointsNeeded = settings.loyaltyPointsNeeded > 0 ? int(settings.loyaltyPointsNeeded) : 500;
    draft.moneyPerPoint = settings.loyaltyMoneyPerPoint > 0 ? settings.loyaltyMoneyPerPoint : 1;
    draft.rewardValue = settings.loyaltyRewardValue;
    draft.headStart = int(settings.loyaltyHeadStart);
    draft.expiry = int(settings.loyaltyExpiryDays);
    draft.earnIds = settings.loyaltyEarnItemIds;
    draft.rewardItemId = settings.loyaltyRewardItemId;
    draft.receiptQr = settings.loyaltyReceiptQr;
    return draft;
}

// Both schemes share draft.headStart but not its range: bonuses go up in tens, free stamps stop at
// 5. Switching to points with 3 gives 0; switching to stamps with 50 gives 2; a value that fits
// stays.
void chooseScheme(LoyaltyDraft &draft, bool points) {
    draft.points = points;
    if (points && draft.headStart < 10) draft.headStart = 0;
    if (!points && draft.headStart > 5) draft.headStart = 2;
}

QString loyaltyAmount(double value) { return fmt::compactAmount(value); }

// Empty unless loyalty is running in the stored settings and the draft picks the other scheme,
// since otherwise no customer balance is at stake.
QString schemeSwitchWarning(const RestaurantSettings &stored, const LoyaltyDraft &draft, int fullCards) {
    if (!loyaltyEnabled(stored) || isPointsScheme(stored) == draft.points) return {};
    QString text = QStringLiteral(
        "Switching restarts every customer from zero. Past bills stop counting and balances do not convert.");
    if (fullCards >= 1) {
        text += QStringLiteral(" %1 %2 a reward waiting right now; tell them to claim it first.")
                    .arg(fullCards)
                    .arg(fullCards == 1 ? QStringLiteral("customer has") : QStringLiteral("customers have"));
    }
    return text;
}

// The tolerance keeps rounding noise in the doubles from counting as a change. Stamps, or a stored
// rate of zero, have no point balances to restate.
bool rateChanged(const RestaurantSettings &stored, const LoyaltyDraft &draft) {
    return isPointsScheme(stored) && loyaltyEnabled(stored) && stored.loyaltyMoneyPerPoint > 0 &&
           std::abs(stored.loyaltyMoneyPerPoint - draft.moneyPerPoint) > 0.0001;
}

// Points are spend divided by the rate, so the factor is stored / chosen: from 10 to 5 gives "2x
// the points", from 5 to 10 gives 0.5, turned over into "2x FEWER points than". The negated tests
// also catch NaN, and each result must read on into rateChangeWarning()'s " they do today."
QString rateFactorText(double stored, double chosen) {
    if (!(stored > 0) || !(chosen > 0)) return QStringLiteral("a different number of points from what");
    const double ratio = stored / chosen;
    if (ratio > 1) return loyaltyAmount(ratio) + QStringLiteral("x the points");
    return loyaltyAmount(1 / ratio) + QStringLiteral("x FEWER points than");
}

QString moneyPerPointHelp(const LoyaltyDraft &draft, const RegionConfig &region) {
    return QStringLiteral("A ") + region.compactMoney(draft.moneyPerPoint * 100) +
           QStringLiteral(" bill earns 100 points. Part points are never given — the customer earns on whole units "
                          "only, so nothing is ever rounded up in their favour.");
}

QString rateChangeWarning(const RestaurantSettings &stored, const LoyaltyDraft &draft, const RegionConfig &region) {
    return QStringLiteral("Changing this changes every customer's balance. At ") +
           region.compactMoney(draft.moneyPerPoint) + QStringLiteral(" a point they will hold ") +
           rateFactorText(stored.loyaltyMoneyPerPoint, draft.moneyPerPoint) + QStringLiteral(" they do today.");
}

QString pointsNeededHelp(const LoyaltyDraft &draft, const RegionConfig &region) {
    return QStringLiteral("The customer collects this many points, then claims the reward. At ") +
           loyaltyAmount(draft.moneyPerPoint) + QStringLiteral(" a point that is about ") +
           region.compactMoney(draft.moneyPerPoint * draft.pointsNeeded) + QStringLiteral(" of spending.");
}

// The bonus is added to the printed target instead of lowering the cost: a bonus of 50 with 500
// needed shows as 550 and still takes 500 points to fill.
QString joiningBonusHelp(const LoyaltyDraft &draft) {
    if (draft.headStart == 0) return QStringLiteral("No bonus — the customer starts at zero.");
    return QStringLiteral("Points already banked the moment the customer joins. The card is shown as %1 and still "
                          "costs %2 points to fill — a balance that starts part-full gets finished far more often "
                          "than one that starts empty.")
        .arg(draft.headStart + draft.pointsNeeded)
        .arg(draft.pointsNeeded);
}

// At 1 per point and 500 points the spend is 500, so a reward of 20 is 4.0% back, while 50 is
// 10.0% and, being over 8, a warning. A zero spend yields a share of 0 instead of a division by
// zero.
RewardValueHelp rewardValueHelp(const LoyaltyDraft &draft, const RegionConfig &region) {
    const double spend = draft.moneyPerPoint * draft.pointsNeeded;
    const double share = spend > 0 ? draft.rewardValue / spend * 100 : 0;
    if (!(draft.rewardValue > 0)) return {QStringLiteral("Nothing selected — there is nothing to give."), true};
    return {QStringLiteral("The customer spends about ") + region.compactMoney(spend) + QStringLiteral(" to claim ") +
                region.compactMoney(draft.rewardValue) + QStringLiteral(". That is ") + fmt::fixed(share, 1) +
                QStringLiteral("% of their spending back — most restaurants land between 2% and 5%."),
            share > 8};
}

QString freeHeadStartHelp(const LoyaltyDraft &draft) {
    return QStringLiteral("Boxes already stamped when the card is opened. The card is printed with %1 boxes and "
                          "still costs %2 purchases — a card that starts part-full gets finished far more often "
                          "than one that starts empty.")
        .arg(draft.needed + draft.headStart)
        .arg(draft.needed);
}

QString expiryHelp(const LoyaltyDraft &draft) {
    if (draft.expiry == 0) return QStringLiteral("Never expires.");
    if (draft.points) {
        return QStringLiteral("A balance with no visit for %1 days goes back to zero — the customer loses the lot, so "
                              "set this longer than you would a stamp card. 0 = never.")
            .arg(draft.expiry);
    }
    return QStringLiteral("A card with no visit for %1 days starts again, so nobody turns up with a half-finished "
                          "card from months ago. 0 = never.")
        .arg(draft.expiry);
}

QString earnItemNames(const LoyaltyDraft &draft, const std::vector<MenuItem> &menu) {
    QStringList names;
    for (const QString &id : draft.earnIds) {
        const MenuItem *item = itemOf(menu, id);
        names << (item ? item->name : QStringLiteral("?"));
    }
    return names.join(QStringLiteral(", "));
}

// The spend is a lower bound, built from the cheapest earning item: at 20 with 10 purchases it is
// 200, so a reward of 25 costs 12.5%. Ids off the menu are ignored, and with no spend to divide by
// the share shows as a dash.
StampCost stampCost(const LoyaltyDraft &draft, const std::vector<MenuItem> &menu, const RegionConfig &region) {
    StampCost cost;
    if (draft.rewardItemId) {
        if (const MenuItem *reward = itemOf(menu, *draft.rewardItemId)) cost.rewardCost = reward->price;
    }
    std::optional<double> lowest;
    for (const MenuItem &item : menu) {
        if (draft.earnIds.contains(item.id) && (!lowest || item.price < *lowest)) lowest = item.price;
    }
    cost.earnValue = lowest ? *lowest * draft.needed : 0;
    cost.share = cost.earnValue > 0 ? cost.rewardCost / cost.earnValue * 100 : 0;
    cost.steep = cost.share > 15;
    cost.shareText = cost.earnValue > 0 ? fmt::fixed(cost.share, 1) + QStringLiteral("%") : QStringLiteral("—");
    // The three-argument arg() fills all places in one pass, so the percent sign inside shareText
    // is not taken for a marker.
    cost.rows = QStringLiteral("Customer spends (at least)   %1\nYou give away   %2\nDiscount on their spend   %3")
                    .arg(region.moneyWithDecimals(cost.earnValue), region.moneyWithDecimals(cost.rewardCost),
                         cost.shareText);
    if (cost.steep) {
        cost.footer = QStringLiteral("That is a steep giveaway. Most restaurants land near 8-12% — either ask for more "
                                     "purchases, or pick a cheaper reward.");
    } else if (cost.earnValue > 0) {
        cost.footer = QStringLiteral("A customer finishing this card is worth ") +
                      region.moneyWithDecimals(cost.earnValue - cost.rewardCost) +
                      QStringLiteral(" to you, and comes back %1 times to get there.").arg(draft.needed);
    }
    return cost;
}

// A draft that is off can be saved however incomplete it is. Points need a reward value above
// zero; stamps need an earning item and a reward that is on the menu with a price above zero.
std::optional<QString> loyaltySaveError(const LoyaltyDraft &draft, const std::vector<MenuItem> &menu) {
    if (!draft.on) return std::nullopt;
    if (draft.points) {
        if (draft.rewardValue > 0) return std::nullopt;
        return QStringLiteral(
            "Set what the reward is worth — how much comes off the bill when the customer claims it.");
    }
    if (draft.earnIds.isEmpty() || !draft.rewardItemId) {
        return QStringLiteral("Pick the items that earn a stamp and the free reward.");
    }
    const MenuItem *reward = itemOf(menu, *draft.rewardItemId);
    if (reward && reward->price > 0) return std::nullopt;
    const QString name = reward ? QStringLiteral("\"%1\"").arg(reward->name) : QStringLiteral("That item");
    return name + QStringLiteral(" has no price of its own. Pick a reward with a plain price, not one priced only by size.");
}

// Only the active scheme gets a target: with 10 stamps and 500 points in the draft, points
// switched on stores 500 and 0, and switched off stores 0 for both. The reward value is kept for
// points only, while the head start, rate and reward item go out under either scheme.
LoyaltyChoice choiceOf(const LoyaltyDraft &draft) {
    LoyaltyChoice choice;
    choice.earnItemIds = draft.earnIds;
    choice.expiryDays = draft.expiry;
    choice.headStart = draft.headStart;
    choice.pointsNeeded = draft.on && draft.points ? draft.pointsNeeded : 0;
    choice.receiptQr = draft.receiptQr;
    choice.moneyPerPoint = draft.moneyPerPoint;
    choice.rewardValue = draft.points ? draft.rewardValue : 0;
    choice.rewardItemId = draft.rewardItemId;
    choice.scheme = draft.points ? QStringLiteral("points") : QStringLiteral("stamps");
    choice.stampsNeeded = draft.on && !draft.points ? draft.needed : 0;
    return choice;
}

QString savedMessage(const LoyaltyDraft &draft) {
    return (draft.points ? QStringLiteral("Points") : QStringLiteral("Stamp card")) +
           (draft.on ? QStringLiteral(" is ON") : QStringLiteral(" is OFF"));
}

std::optional<QString> activeBusinessNow() { return FirebaseService::activeBusinessId(); }

std::vector<MenuItem> pickableItems(const std::vector<MenuItem> &menu, const QString &search) {
    const QString needle = search.trimmed().toLower();
    std::vector<MenuItem> items;
    for (const MenuItem &item : menu) {
        if (needle.isEmpty() || item.name.toLower().contains(needle)) items.push_back(item);
    }
    // QString's < compares character codes, so "Tea" sorts before "apple".
    std::sort(items.begin(), items.end(), [](const MenuItem &a, const MenuItem &b) { return a.name < b.name; });
    return items;
}

}  // namespace features::loyalty
