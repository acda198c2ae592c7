#pragma once

// The loyalty cards the cashier's loyalty bar, the settings and the members screens read. They
// recompute with the settings and whenever the dashboard's figures are invalidated (every writer
// of bills does that).

#include "core/state/providers.h"
#include "features/loyalty/loyalty_cards.h"

#include <QString>

#include <optional>

namespace features::loyalty {

// Every card of the stored bills; empty while loyalty is off.
extern const state::Provider<CardMap> loyaltyCardsProvider;
// The card of a phone, or none (also while loyalty is off or the phone gives no key).
extern const state::Family<state::Provider<std::optional<LoyaltyCard>>, QString> loyaltyCardForKeyProvider;

// The cards of the stored bills, all of them or only those of one key (empty for the empty key).
CardMap allCards(const LoyaltyRules &rules);
CardMap cardsForKey(const QString &key, const LoyaltyRules &rules);

}  // namespace features::loyalty
