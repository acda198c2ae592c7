#pragma once

// One card per listed key, kept across a tab's refreshes so a card keeps its state and only its
// place changes.

#include <QHash>

#include <utility>
#include <vector>

namespace features::waiter_tablet {

// The card of a key still listed goes to `update`, a new key's comes from `make`, and the cards
// of keys no longer listed are deleted. Answers the keys in the list's order.
template <typename Key, typename Card, typename Item, typename KeyOf, typename Make, typename Update>
std::vector<Key> keepCards(QHash<Key, Card *> &cards, const std::vector<Item> &items, KeyOf keyOf, Make make,
                           Update update) {
    std::vector<Key> keys;
    QHash<Key, Card *> kept;
    for (const Item &item : items) {
        const Key key = keyOf(item);
        keys.push_back(key);
        Card *card = cards.take(key);
        if (card)
            update(card, item);
        else
            card = make(item);
        kept.insert(key, card);
    }
    for (Card *gone : std::as_const(cards)) delete gone;
    cards = std::move(kept);
    return keys;
}

}  // namespace features::waiter_tablet
