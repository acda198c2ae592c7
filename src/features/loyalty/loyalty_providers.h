#pragma once

// The loyalty cards the cashier's loyalty bar, the settings and the members screens read. They
// recompute with the settings and whenever the dashboard's figures are invalidated (every writer
// of bills does that). And the members' details the members screen reads.

#include "core/firebase/cloud_client_provider.h"
#include "core/state/providers.h"
#include "features/loyalty/loyalty_cards.h"
#include "features/loyalty/loyalty_customer_repository.h"

#include <QString>

#include <optional>

namespace features::loyalty {

// Every card of the stored bills; empty while loyalty is off.
extern const state::Provider<CardMap> loyaltyCardsProvider;
// The card of a phone, or none (also while loyalty is off or the phone gives no key).
extern const state::Family<state::Provider<std::optional<LoyaltyCard>>, QString> loyaltyCardForKeyProvider;

// The members' details in the device's cloud.
inline const auto loyaltyCustomerRepositoryProvider = state::Provider<LoyaltyCustomerRepository>(
    "loyaltyCustomerRepository",
    [](state::Ref &ref) { return LoyaltyCustomerRepository(ref.watch(cloudClientProvider)); });

// The cards of the stored bills, all of them or only those of one key (empty for the empty key).
CardMap allCards(const LoyaltyRules &rules);
CardMap cardsForKey(const QString &key, const LoyaltyRules &rules);

}  // namespace features::loyalty
