/*
 * Turns a saved menu item, or none, into the texts of an item form, with the conversions between
 * amounts and field texts. openItemForm sets the partner channels and commissions first, because
 * the channel fields of the item and of its rows are made from that list, then fills in the item's
 * own values. An amount goes into a field through moneyText and is read back by num0, where 0
 * stands for a blank or unreadable text.
 */
#include "features/menu/item_form_state.h"

#include "core/utils/number_format.h"
#include "models/order_status.h"
#include "models/restaurant_settings.h"
#include "models/settings_rules.h"

#include <cmath>

namespace features::menu {

namespace {

// Zero and negative amounts open as a blank field, which num0 reads back as 0.
QString amountOrEmpty(double amount) {
    return amount > 0 ? moneyText(amount) : QString();
}

// Fills the texts of saved sizes or extras under their row ids. A partner channel the row has no
// price for still gets a blank entry, so its field exists.
template <typename Row>
void openRows(const std::vector<Row> &rows, const QStringList &channels, QHash<QString, QString> &names,
              QHash<QString, QString> &prices, QHash<QString, QString> &parcels, QHash<QString, QString> &channelFields) {
    for (const Row &row : rows) {
        names.insert(row.id, row.name);
        prices.insert(row.id, amountOrEmpty(row.price));
        parcels.insert(row.id, amountOrEmpty(row.parcelPrice.value_or(0)));
        for (const QString &channel : channels)
            channelFields.insert(chKey(row.id, channel), amountOrEmpty(row.channelPrice.value(channel, 0)));
    }
}

}  // namespace

QString chKey(const QString &id, const QString &channel) {
    return id + QLatin1Char('|') + channel;
}

QString moneyText(double amount) {
    // Infinity equals its own floor, so without the finite check it would pass as a whole amount.
    if (std::isfinite(amount) && amount == std::floor(amount)) return fmt::fixed(amount, 0);
    return fmt::fixed(amount, 2);
}

double num0(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

double num0(const std::optional<QString> &text) {
    return text ? num0(*text) : 0.0;
}

QStringList partnerChannelsOf(const RestaurantSettings &settings) {
    QStringList out;
    for (const QString &channel : settings.enabledChannels) {
        if (OrderChannel::aggregators().contains(channel)) out << channel;
    }
    return out;
}

ItemFormState openItemForm(const std::optional<MenuItem> &item, const std::vector<Category> &categories,
                           const std::vector<MenuItem> &menu, const RestaurantSettings &settings) {
    ItemFormState s;
    s.editing = item;
    s.menuAtOpen = menu;
    s.partnerChannels = partnerChannelsOf(settings);
    for (const QString &channel : s.partnerChannels) s.commissions.insert(channel, commissionFor(settings, channel));
    const QString firstCategory = categories.empty() ? QString() : categories.front().id;
    if (!item) {
        s.selectedCategoryId = firstCategory;
        // A new item keeps the struct's defaults; only the category and blank channel fields are
        // set.
        for (const QString &channel : s.partnerChannels) s.channelCtrls.insert(channel, QString());
        return s;
    }
    const MenuItem &m = *item;
    s.nameCtrl = m.name;
    s.nameArCtrl = m.nameAr.value_or(QString());
    s.shortCodeCtrl = m.shortCode.value_or(QString());
    s.counterCtrl = m.counter.value_or(QString());
    // Unlike the parcel price, a price of 0 is written out here and not left blank.
    s.priceCtrl = moneyText(m.price);
    s.parcelCtrl = amountOrEmpty(m.parcelPrice.value_or(0));
    // Only an empty category id falls back to the first category; an id not in the list is kept.
    s.selectedCategoryId = m.categoryId.isEmpty() ? firstCategory : m.categoryId;
    s.isVeg = m.isVeg;
    s.isPopular = m.isPopular;
    s.isAvailable = m.isAvailable;
    s.trackStock = m.stock.has_value();
    s.stockCtrl = m.stock ? QString::number(*m.stock) : QString();
    s.mealTimes = m.mealTimes;
    s.imagePath = m.imagePath;
    s.variations = m.variations;
    s.addOns = m.addOns;
    // Needs the rows and the partner channels already in the form.
    openRows(s.variations, s.partnerChannels, s.varNameCtrls, s.varPriceCtrls, s.varParcelCtrls, s.varChannelCtrls);
    openRows(s.addOns, s.partnerChannels, s.addOnNameCtrls, s.addOnPriceCtrls, s.addOnParcelCtrls,
             s.addOnChannelCtrls);
    for (const QString &channel : s.partnerChannels)
        s.channelCtrls.insert(channel, amountOrEmpty(m.channelPrice.value(channel, 0)));
    s.isCombo = m.isCombo;
    s.comboIds = m.comboItemIds;
    s.comboIds.removeDuplicates();
    s.suggestedIds = m.suggestedItemIds;
    s.suggestedIds.removeDuplicates();
    // Saved suggestions switch this on even when the item's own flag is off.
    s.upsellOn = m.upsellEnabled || !m.suggestedItemIds.isEmpty();
    return s;
}

}  // namespace features::menu
