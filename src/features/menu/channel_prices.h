#pragma once

#include "features/menu/item_form_state.h"
#include "models/menu.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace features::menu {

// The stored map with the partner channels' fields applied: a field above 0 sets its channel,
// any other text removes it; a channel without a field, or not a partner any more, keeps its
// stored price.
ChannelPrices mergedChannelPrices(const ChannelPrices &stored, const QStringList &partnerChannels,
                                  const std::function<std::optional<QString>(const QString &channel)> &fieldText);

// The line under "Online prices" in the item form.
QString onlinePriceSummary(const ItemFormState &form);

// "<label> prices" for one partner channel, "Online prices" for more.
QString onlinePricesTitle(const QStringList &partnerChannels);
// "Fill empty at +<rate>% commission", or none when the rate is not above 0.
std::optional<QString> fillButtonText(double rate);
// A fallback priced at the commission, to the nearest quarter; none when nothing is filled.
std::optional<double> commissionPrice(double base, double rate);

// The item's own price for the channel when it has sizes and that price is above 0.
std::optional<double> onePriceForAllSizes(const ItemFormState &form, const QString &channel);

// Writes the commission price into every empty target field of the channel.
void fillEmpty(ItemFormState &form, const QString &channel);
// Moves the item's one price onto every priced, named size without its own; false when none.
bool splitIntoSizes(ItemFormState &form, const QString &channel);

// One line of the sheet: a heading, or a price row with its field.
struct OnlinePriceRow {
    enum class Kind { Heading, Item, Size, Extra };
    Kind kind = Kind::Item;
    QString label{};
    QString key{};  // the field: the channel id (the item's own) or chKey
    double fallback = 0;
    std::optional<QString> blockedReason{};
};
std::vector<OnlinePriceRow> onlinePriceRows(const ItemFormState &form, const QString &channel);
// The text of a row's field (the item's own channel field or a row's chKey field).
QString priceRowText(const ItemFormState &form, const OnlinePriceRow &row);
void setPriceRowText(ItemFormState &form, const OnlinePriceRow &row, const QString &text);
// Whether the form made a field for the row (every partner channel of every row has one).
bool priceRowHasField(const ItemFormState &form, const OnlinePriceRow &row);

}  // namespace features::menu
