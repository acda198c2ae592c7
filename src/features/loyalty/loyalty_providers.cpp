/*
 * Computes cards from the stored bills, which are grouped by loyalty key first. One provider holds
 * the cards of all keys, the other looks up a single phone and works only on that key's bills.
 * Both take the rules from the current settings and the present time, and both watch the dashboard
 * data to learn of changed bills.
 */
#include "features/loyalty/loyalty_providers.h"
#include "core/state/business_scoped.h"

#include "core/database/database_service.h"
#include "core/region/current/current_region.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/loyalty/bills_by_loyalty_key.h"
#include "features/loyalty/loyalty_key.h"
#include "features/settings/settings_notifier.h"
#include "models/settings_rules.h"

namespace features::loyalty {

namespace {

// The region is part of the lookup because it decides how a phone becomes a key.
const BillsByLoyaltyKey &storedGroups(const LoyaltyRules &rules) {
    return BillsByLoyaltyKey::of(DatabaseService::billsBox(), *rules.region);
}

}  // namespace

CardMap allCards(const LoyaltyRules &rules) {
    CardMap cards;
    const auto &groups = storedGroups(rules).groups();
    // The groups have different keys, so their cards do not collide; merge would keep the card
    // already there if they did.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) cards.merge(computeLoyaltyCards(*it, rules));
    return cards;
}

CardMap cardsForKey(const QString &key, const LoyaltyRules &rules) {
    if (key.isEmpty()) return {};
    return computeLoyaltyCards(storedGroups(rules).billsOf(key), rules);
}

const state::Provider<CardMap> loyaltyCardsProvider("loyaltyCards", [](state::Ref &ref) {
    const auto settings = ref.watch(settingsProvider);
    // Returning before the next watch means that changed bills cause no recomputation while
    // loyalty is off.
    if (!loyaltyEnabled(*settings)) return CardMap();
    ref.watch(features::dashboard::dashboardDataProvider);  // only as the sign that bills changed
    return allCards(rulesOf(*settings, DateTime::now()));
});
ZERBANO_BUSINESS_SCOPED(loyaltyCardsProvider, state::ScopedSlot::loyaltyCards);

const state::Family<state::Provider<std::optional<LoyaltyCard>>, QString> loyaltyCardForKeyProvider =
    state::Provider<std::optional<LoyaltyCard>>::family<QString>(
        "loyaltyCardForKey",
        [](state::Ref &ref, const QString &phone) -> std::optional<LoyaltyCard> {
            const auto settings = ref.watch(settingsProvider);
            if (!loyaltyEnabled(*settings)) return std::nullopt;
            ref.watch(features::dashboard::dashboardDataProvider);
            const LoyaltyRules rules = rulesOf(*settings, DateTime::now());
            // The family is keyed by the phone as given, so two spellings of one number are
            // separate entries that reach the same card here.
            const QString key = loyaltyKeyOf(phone, *rules.region);
            if (key.isEmpty()) return std::nullopt;
            const CardMap cards = cardsForKey(key, rules);
            auto it = cards.find(key);
            if (it == cards.end()) return std::nullopt;
            return it->second;
        },
        state::Lifetime::autoDispose);

}  // namespace features::loyalty
