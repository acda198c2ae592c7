/*
 * Works out loyalty cards by replaying the bills from oldest to newest, with no stored balance.
 * rulesOf() gathers the scheme from the settings; computeLoyaltyCards() filters the bills, adds up
 * a running count per loyalty key and drops expired cards. cardFor(), searchCards() and
 * recentCards() then read the resulting map and do not change it.
 */
#include "features/loyalty/loyalty_cards.h"

#include "core/region/current/current_region.h"
#include "features/loyalty/loyalty_key.h"
#include "models/restaurant_settings.h"
#include "models/settings_rules.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace features::loyalty {

namespace {

// One microsecond short of 30 minutes. As the test uses <=, a bill exactly 30 minutes after the
// last one counts as a new visit.
constexpr int64_t kVisitWindowMicros = 1'799'999'999;
constexpr int64_t kDayMicros = 86'400'000'000LL;

const QSet<QString> &partnerChannels() {
    static const QSet<QString> channels = {"talabat", "deliveroo", "careem", "noon",   "smiles",
                                           "eateasy", "instashop", "cari",   "munchon"};
    return channels;
}

// With points, a net of 47.50 at 10 per point earns 4, the remainder being dropped. Otherwise a
// bill earns 1 if it holds a listed item, however many there are, and 0 if none are listed.
int64_t earnedBy(const Bill &bill, const LoyaltyRules &rules, const QSet<QString> &earnItems) {
    if (rules.points) {
        const double net = bill.subtotal - bill.discountAmount;
        if (rules.moneyPerPoint <= 0 || net <= 0) return 0;
        return int64_t(std::floor(net / rules.moneyPerPoint));
    }
    if (earnItems.isEmpty()) return 0;
    for (const auto &line : bill.items) {
        if (earnItems.contains(line.menuItemId)) return 1;
    }
    return 0;
}

// The count stays empty until a bill earns or redeems, which tells a customer with no card from
// one whose card stands at 0.
struct Running {
    std::optional<int64_t> count;
    std::optional<DateTime> lastVisit;
};

}  // namespace

LoyaltyRules rulesOf(const RestaurantSettings &settings, const DateTime &now) {
    LoyaltyRules rules;
    rules.cardSize = loyaltyCardSize(settings);
    rules.earnItemIds = settings.loyaltyEarnItemIds;
    rules.expiryDays = settings.loyaltyExpiryDays;
    rules.headStart = settings.loyaltyHeadStart;
    rules.now = now;
    rules.moneyPerPoint = settings.loyaltyMoneyPerPoint;
    rules.points = isPointsScheme(settings);
    if (settings.loyaltyResetAt && !settings.loyaltyResetAt->isEmpty())
        rules.resetAt = DateTime::tryParse(*settings.loyaltyResetAt);
    rules.region = &region::of(settings);
    return rules;
}

CardMap computeLoyaltyCards(const std::vector<BillPtr> &bills, const LoyaltyRules &rules) {
    // rules.region must be set; rulesOf() does so.
    const RegionConfig &region = *rules.region;
    std::vector<const Bill *> phoned;
    for (const BillPtr &bill : bills) {
        if (bill->loyaltyPhone && !bill->loyaltyPhone->isEmpty()) phoned.push_back(bill.get());
    }
    // The order matters, because a redemption resets the count and the visit window looks at the
    // bill before. Equal times keep their incoming order.
    std::stable_sort(phoned.begin(), phoned.end(),
                     [](const Bill *a, const Bill *b) { return a->dateTime.isBefore(b->dateTime); });
    const QSet<QString> earnItems(rules.earnItemIds.begin(), rules.earnItemIds.end());
    QHash<QString, Running> running;
    for (const Bill *bill : phoned) {
        if (bill->isCancelled) continue;
        if (rules.resetAt && bill->dateTime.isBefore(*rules.resetAt)) continue;
        // Partner orders earn nothing. The match ignores surrounding spaces but not case.
        if (partnerChannels().contains(bill->channel.value_or(QString()).trimmed())) continue;
        const QString key = loyaltyKeyOf(bill->loyaltyPhone, region);
        if (key.isEmpty()) continue;
        // Creates the entry even if this bill goes on to earn nothing; such entries are skipped
        // when the cards are made.
        Running &card = running[key];
        // Tested before the payment method, so a redemption still pending resets the card too. It
        // resets to 0, not to the head start, and opens a new visit window.
        if (bill->isLoyaltyRedemption()) {
            card.count = 0;
            card.lastVisit = bill->dateTime;
            continue;
        }
        if (bill->paymentMethod == QLatin1String("Pending")) continue;
        const int64_t earned = earnedBy(*bill, rules, earnItems);
        if (earned == 0) continue;
        const bool inWindow =
            card.lastVisit &&
            bill->dateTime.microsecondsSinceEpoch() - card.lastVisit->microsecondsSinceEpoch() <= kVisitWindowMicros;
        // Moves on even when no stamp is given, so the window slides: bills at 12:00, 12:20 and
        // 12:40 earn one stamp together. Points ignore the window and add up for each bill.
        card.lastVisit = bill->dateTime;
        // The head start applies once, to a card with no count yet: with a head start of 2, the
        // first stamp gives 3.
        if (rules.points || !inWindow) card.count = card.count.value_or(rules.headStart) + earned;
    }
    CardMap cards;
    for (auto it = running.cbegin(); it != running.cend(); ++it) {
        if (!it->count) continue;
        const std::optional<DateTime> &last = it->lastVisit;
        if (rules.expiryDays >= 1 && last) {
            // Whole days, rounded down: with an expiry of 30, a card last used 30 days and 23
            // hours ago is kept, and one 31 days old is dropped.
            const int64_t days = (rules.now.microsecondsSinceEpoch() - last->microsecondsSinceEpoch()) / kDayMicros;
            if (days > rules.expiryDays) continue;
        }
        // The count is not capped at the card size.
        cards.emplace(it.key(), LoyaltyCard{it.key(), *it->count, rules.cardSize, last});
    }
    return cards;
}

std::optional<LoyaltyCard> cardFor(const CardMap &cards, const std::optional<QString> &phone,
                                   const RegionConfig &region) {
    const QString key = loyaltyKeyOf(phone, region);
    if (key.isEmpty()) return std::nullopt;
    auto it = cards.find(key);
    if (it == cards.end()) return std::nullopt;
    return it->second;
}

namespace {

// A card without a visit gets 0, which places it after cards visited since 1970.
int64_t visitMicros(const LoyaltyCard &card) {
    return card.lastVisit ? card.lastVisit->microsecondsSinceEpoch() : 0;
}

void latestFirst(std::vector<LoyaltyCard> &cards) {
    std::stable_sort(cards.begin(), cards.end(),
                     [](const LoyaltyCard &a, const LoyaltyCard &b) { return visitMicros(a) > visitMicros(b); });
}

}  // namespace

std::vector<LoyaltyCard> searchCards(const CardMap &cards, const QString &query) {
    QString digits;
    for (const QChar c : query) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    }
    std::vector<LoyaltyCard> found;
    // An empty suffix would match every key, so a query without digits finds nothing.
    if (digits.isEmpty()) return found;
    for (const auto &[key, card] : cards) {
        // Matches the end of the key, so the last few digits of a number are enough.
        if (key.endsWith(digits)) found.push_back(card);
    }
    latestFirst(found);
    return found;
}

std::vector<LoyaltyCard> recentCards(const CardMap &cards) {
    std::vector<LoyaltyCard> visited;
    for (const auto &[key, card] : cards) {
        if (card.lastVisit) visited.push_back(card);
    }
    latestFirst(visited);
    // Cut after sorting, so the eight latest visits remain.
    if (visited.size() > 8) visited.resize(8);
    return visited;
}

}  // namespace features::loyalty
