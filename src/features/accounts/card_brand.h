#pragma once

// The card schemes the system knows; money accounts list the accepted ones by id and a card bill
// stores the one that took it.

#include <QColor>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace features::accounts {

struct CardBrand {
    QString id;
    QString label;
    std::array<QColor, 2> colors;  // the card face, as a gradient
    QColor accent;                 // selection border, glow and tick
};

// The eight schemes, in the order of their tiles.
const std::vector<CardBrand> &allCardBrands();
// The scheme with exactly this id, or none.
std::optional<CardBrand> cardBrandOf(const std::optional<QString> &id);

}  // namespace features::accounts
