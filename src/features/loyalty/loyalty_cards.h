#pragma once

// Loyalty cards, derived from the bills whenever they are needed: all bills whose loyalty
// phone gives one key make one card.

#include "core/region/region_config.h"
#include "core/utils/date_time.h"
#include "models/bill.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct RestaurantSettings;

namespace features::loyalty {

struct LoyaltyCard {
    QString key;
    int64_t count = 0;
    int64_t target = 0;
    std::optional<DateTime> lastVisit;

    int64_t remaining() const { return count < target ? target - count : 0; }
    bool isFull() const { return count >= target; }
    bool operator==(const LoyaltyCard &) const = default;
};

using CardMap = std::map<QString, LoyaltyCard>;
using BillPtr = std::shared_ptr<Bill>;

// What a computation of cards takes besides the bills.
struct LoyaltyRules {
    int64_t cardSize = 0;
    QStringList earnItemIds;
    int64_t expiryDays = 0;
    int64_t headStart = 0;
    DateTime now;
    double moneyPerPoint = 0;
    bool points = false;
    std::optional<DateTime> resetAt;
    const RegionConfig *region = &RegionConfig::india();  // whose way phones are read; rulesOf sets the settings'
};

// The rules of the settings at `now` (the reset time read as an ISO date-time when it is one).
LoyaltyRules rulesOf(const RestaurantSettings &settings, const DateTime &now);

// The cards of `bills`, in any order.
CardMap computeLoyaltyCards(const std::vector<BillPtr> &bills, const LoyaltyRules &rules);

// The card of a phone in `cards`, or none.
std::optional<LoyaltyCard> cardFor(const CardMap &cards, const std::optional<QString> &phone,
                                   const RegionConfig &region);
// The cards whose key ends with the query's digits, latest visit first; none for a query
// without digits.
std::vector<LoyaltyCard> searchCards(const CardMap &cards, const QString &query);
// The 8 cards visited last, latest first.
std::vector<LoyaltyCard> recentCards(const CardMap &cards);

}  // namespace features::loyalty
