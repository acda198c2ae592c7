/*
 * Works out what the pickers and the dial pad show, using only the item, cart and choices passed
 * in and keeping nothing between calls.
 */
#include "features/cashier/screen/item_picker_model.h"

#include "core/region/region_config.h"
#include "features/cashier/order/current_order.h"
#include "models/menu_pricing.h"

namespace features::cashier {

std::vector<VariationRow> variationRows(const MenuItem &item, const CurrentOrder &cart) {
    std::vector<VariationRow> rows;
    rows.reserve(item.variations.size());
    for (const MenuVariation &v : item.variations) rows.push_back({v.name, cart.unitPriceFor(item, v.name)});
    return rows;
}

std::vector<AddOnRow> addOnRows(const MenuItem &item, const CurrentOrder &cart, const RegionConfig &region) {
    std::vector<AddOnRow> rows;
    rows.reserve(item.addOns.size());
    for (const AddOn &a : item.addOns) {
        const double price = priceForChannel(a, cart.channel, cart.usesParcelPricing());
        // Written as "not above 0", so a negative price is labelled "Free" as well, though the row
        // keeps the price itself.
        const bool free = !(price > 0);
        rows.push_back({a.id, a.name, price,
                        free ? QStringLiteral("Free") : QStringLiteral("+") + region.money(price).trimmed(), free});
    }
    return rows;
}

QString addOnsConfirmText(bool fastAdd) {
    return fastAdd ? QStringLiteral("ADD") : QStringLiteral("Continue");
}

std::vector<AddOn> chosenAddOns(const MenuItem &item, const QSet<QString> &ticked) {
    std::vector<AddOn> chosen;
    // Goes through the item's list because a set has no order; a ticked id that the item does not
    // have drops out.
    for (const AddOn &a : item.addOns)
        if (ticked.contains(a.id)) chosen.push_back(a);
    return chosen;
}

double dialPadUnitValue(const MenuItem &item, const CurrentOrder &cart, const std::optional<QString> &variationName,
                        std::optional<double> variationPrice, const std::vector<AddOn> &addOns) {
    double unit = variationPrice ? *variationPrice : cart.unitPriceFor(item, variationName);
    // The chosen add-ons carry the prices stored on the item, so the cart resolves them before
    // they are summed. A variation at 120 with add-ons resolved to 15 and 10 gives 145.
    for (const AddOn &a : cart.resolveAddOnsFor(item, addOns)) unit += a.price;
    return unit;
}

QString dialPadTitle(const MenuItem &item, const std::optional<QString> &variationName) {
    return variationName ? item.name + QStringLiteral(" - ") + *variationName : item.name;
}

}  // namespace features::cashier
