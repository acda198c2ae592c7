#pragma once

// The loyalty bar's rules: its texts, which card a typed number links, when a full card is
// redeemed at once, and what a redeem adds to the cart.

#include "features/loyalty/loyalty_cards.h"
#include "models/menu.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class RegionConfig;
struct RestaurantSettings;

namespace features::cashier {

struct CurrentOrder;
class CurrentOrderNotifier;

// "Points — add mobile" or "Stamp card — add mobile".
QString loyaltyPrompt(const RestaurantSettings &settings);
// "•••" and the last four characters (the whole text when shorter).
QString maskedPhone(const QString &phone);
// "Reward applied", "Reward ready", "Card full — reward ready" or "<count> / <size> <unit>".
QString loyaltyStatus(const RestaurantSettings &settings, const std::optional<features::loyalty::LoyaltyCard> &card,
                      const CurrentOrder &cart);
// A full card without a reward on the bill.
bool canRedeem(const std::optional<features::loyalty::LoyaltyCard> &card, const CurrentOrder &cart);

// What a typed number links: the key of the number, else the only card ending with its digits;
// else the message to show.
struct AttachOutcome {
    std::optional<QString> key;
    QString message;
};
AttachOutcome resolveAttach(const QString &typed, const features::loyalty::CardMap &cards, const RegionConfig &region);

// A linked full card is redeemed at once only on a bill without any discount, and a money
// reward only when the subtotal reaches it (0.005 allowed).
bool redeemsOnAttach(const CurrentOrder &cart, const RestaurantSettings &settings,
                     const std::optional<features::loyalty::LoyaltyCard> &card);

struct RedeemPlan {
    enum class Kind { money, item, refused };
    Kind kind = Kind::refused;
    QString message;  // why it is refused
    QString reason;   // the discount's reason
    double value = 0;
    std::optional<MenuItem> item;  // the free item
    QStringList comboNames;
};
RedeemPlan planRedeem(const CurrentOrder &cart, const RestaurantSettings &settings, const std::vector<MenuItem> &menu);
// Adds the free item (when any) and stores the "loyalty" discount.
void applyRedeem(CurrentOrderNotifier &cart, const RedeemPlan &plan);

}  // namespace features::cashier
