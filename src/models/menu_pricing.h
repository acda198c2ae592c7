#pragma once

#include "models/menu.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

// The menu's price, search and meal-time rules shared by the till, the waiter's tablet and the
// kitchen. Pure functions: no state, no failures.
//
// `parcel` is true for parcel and delivery orders; `channel` is the order's online partner
// channel id, none for the restaurant's own sales. Only a price above 0 counts: 0, a negative
// price and a missing one fall through to the next rule. The channel is trimmed and then
// matched as an exact, case-sensitive key; a blank channel skips the channel prices.

double priceForChannel(const MenuItem &item, const std::optional<QString> &channel, bool parcel);
double priceForChannel(const AddOn &addOn, const std::optional<QString> &channel, bool parcel);

// The price of a cart line: the named variation's price (never the item's own base or parcel
// price), else `fallbackPrice` when the item no longer has that variation, else the item's price.
double resolvePrice(const MenuItem &item, bool parcel, const std::optional<QString> &variationName,
                    const std::optional<QString> &channel = std::nullopt,
                    std::optional<double> fallbackPrice = std::nullopt);

// "Chicken Tikka Masala" gives "ctm".
QString initialsOf(const QString &name);

// "Breakfast" for "Tiffin" in the UAE ("AE"); every other value is shown as stored.
QString mealLabel(const QString &value, const QString &country);

namespace menu_search {

// How well an item matches: 0 (its code) to 5 (its Arabic name); kNoMatch drops it.
constexpr int kNoMatch = 99;

struct Query {
    QString trimmed;  // the query without surrounding white space
    QString text;     // the same in lower case
    bool codeOnly = false;
};
Query queryOf(const QString &query);
int scoreOf(const MenuItem &item, const Query &query);
// True when the query is one or more digits 0 to 9 (a short code typed on the dial pad).
bool isCodeQuery(const QString &searchText);

inline const MenuItem &itemOf(const MenuItem &item) {
    return item;
}
inline const MenuItem &itemOf(const std::shared_ptr<MenuItem> &item) {
    return *item;
}
inline const MenuItem &itemOf(const std::shared_ptr<const MenuItem> &item) {
    return *item;
}

template <typename Items>
Items rank(const Items &items, const Query &query) {
    std::vector<std::pair<int, std::size_t>> scored;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int score = scoreOf(itemOf(items[i]), query);
        if (score < kNoMatch) scored.emplace_back(score, i);
    }
    std::stable_sort(scored.begin(), scored.end(), [&](const auto &a, const auto &b) {
        if (a.first != b.first) return a.first < b.first;
        return itemOf(items[a.second]).name < itemOf(items[b.second]).name;
    });
    Items out;
    out.reserve(scored.size());
    for (const auto &[score, i] : scored) out.push_back(items[i]);
    return out;
}

}  // namespace menu_search

// The items matching the query, best first: by short code, word initials, name, then Arabic
// name. A query of digits only looks at short codes first and falls back to the full search
// when no code matches. No limit on the number of results.
template <typename Items>
Items rankSearch(const Items &items, const QString &query) {
    menu_search::Query q = menu_search::queryOf(query);
    if (q.codeOnly) {
        Items byCode = menu_search::rank(items, q);
        if (!byCode.empty()) return byCode;
        q.codeOnly = false;
    }
    return menu_search::rank(items, q);
}
