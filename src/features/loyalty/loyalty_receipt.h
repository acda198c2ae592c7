#pragma once

// What a printed bill says of the customer's loyalty card, and the join link a bill without a
// loyalty number prints as a QR code.

#include "core/state/provider_container.h"
#include "features/loyalty/loyalty_cards.h"

#include <QString>
#include <QStringList>

#include <optional>

struct RestaurantSettings;

namespace features::loyalty {

// Printable ASCII only, white space runs as single blanks, trimmed.
QString asciiOnly(const QString &text);

// The two receipt lines of `bill` (card line, call to action), or none.
QStringList loyaltyReceiptLines(const Bill &bill, const CardMap &cards, bool moneyReward, bool points,
                                const QString &rewardName, const RegionConfig &region);

// "Rs 50.00 OFF" for a money reward, else the reward item's name from `menuItemName` (empty
// when the item is gone).
QString rewardNameOf(const RestaurantSettings &settings, const RegionConfig &region, const QString &menuItemName);

// The lines of a bill that has just been stored, through `container` (read without listening);
// also invalidates the card map so screens count the new bill.
QStringList loyaltyLinesForContainer(state::ProviderContainer &container, const Bill &bill);

// "https://<host>/o/<restaurant>/j/<bill id>[?b=<business>]" for a bill without a loyalty phone
// while the receipt QR is on; none otherwise or without a restaurant id.
std::optional<QString> loyaltyJoinUrlFor(const Bill &bill, const RestaurantSettings &settings);

}  // namespace features::loyalty
