/*
 * Works on the partner channels' prices in the item form: sums them up, fills and splits them,
 * lists them as rows and merges them into the stored prices. The prices are texts in three maps of
 * the form: channelCtrls by channel, and varChannelCtrls and addOnChannelCtrls by chKey() of the
 * size or extra and the channel. A field counts as set only when num0() reads more than 0 from it.
 * onlinePriceRows() gives each row a kind and a key, and the row functions at the end use them to
 * find the field again through fieldsOf().
 */
#include "features/menu/channel_prices.h"

#include "core/utils/money.h"
#include "core/utils/number_format.h"
#include "models/order_status.h"

#include <cmath>

namespace features::menu {

namespace {

// The parcel price when above 0, else the counter price.
double fallbackOf(const QString &priceText, const QString &parcelText) {
    const double parcel = num0(parcelText);
    return parcel > 0 ? parcel : num0(priceText);
}

// Of a channel's price fields: how many there are, and how many hold a price.
struct Counted {
    int set = 0;
    int fields = 0;
};

}  // namespace

// Starts from the stored prices, so channels not listed in partnerChannels keep theirs. No text at
// all means the channel has no field and its price stays, while a field without a price above 0
// removes it: with 120 and 90 stored, "0" for the first and no field for the second, only the 90
// is left.
ChannelPrices mergedChannelPrices(const ChannelPrices &stored, const QStringList &partnerChannels,
                                  const std::function<std::optional<QString>(const QString &channel)> &fieldText) {
    ChannelPrices out = stored;
    for (const QString &channel : partnerChannels) {
        const std::optional<QString> text = fieldText(channel);
        if (!text) continue;
        const double value = num0(*text);
        if (value > 0) {
            out.insert(channel, value);
        } else {
            out.remove(channel);
        }
    }
    return out;
}

std::optional<double> onePriceForAllSizes(const ItemFormState &form, const QString &channel) {
    // Without sizes the same channelCtrls entry is the item's own price, so it must not count as
    // one shared by sizes.
    if (form.variations.empty()) return std::nullopt;
    const double price = num0(form.channelCtrls.value(channel));
    if (price > 0) return price;
    return std::nullopt;
}

// Gives each channel a part such as "<label> 2/3": two sizes with one priced, and one extra that
// is priced. A channel with one price for all sizes says so instead, and its extras are not
// counted. A single price on one channel is enough to list all the channels, the unpriced ones
// with 0.
QString onlinePriceSummary(const ItemFormState &form) {
    QStringList parts;
    bool anySet = false;
    for (const QString &channel : form.partnerChannels) {
        const QString label = OrderChannel::label(channel);
        if (onePriceForAllSizes(form, channel)) {
            parts << QStringLiteral("%1 one price for all sizes").arg(label);
            anySet = true;
            continue;
        }
        Counted c;
        if (!form.variations.empty()) {
            for (const MenuVariation &v : form.variations) {
                ++c.fields;
                if (num0(form.varChannelCtrls.value(chKey(v.id, channel))) > 0) ++c.set;
            }
        } else {
            c.fields = 1;
            if (num0(form.channelCtrls.value(channel)) > 0) c.set = 1;
        }
        for (const AddOn &a : form.addOns) {
            ++c.fields;
            if (num0(form.addOnChannelCtrls.value(chKey(a.id, channel))) > 0) ++c.set;
        }
        if (c.set > 0) anySet = true;
        parts << QStringLiteral("%1 %2/%3").arg(label).arg(c.set).arg(c.fields);
    }
    if (!anySet) return QStringLiteral("Not set — partners charge your counter price");
    return parts.join(QStringLiteral("  ·  "));
}

QString onlinePricesTitle(const QStringList &partnerChannels) {
    if (partnerChannels.size() == 1) return OrderChannel::label(partnerChannels.front()) + QStringLiteral(" prices");
    return QStringLiteral("Online prices");
}

std::optional<QString> fillButtonText(double rate) {
    if (!(rate > 0)) return std::nullopt;
    // Whole rates are shown without decimals, others with one: 18 gives "+18%", 22.5 gives
    // "+22.5%".
    const QString shown = rate == std::floor(rate) ? fmt::fixed(rate, 0) : fmt::fixed(rate, 1);
    return QStringLiteral("Fill empty at +%1% commission").arg(shown);
}

// Finds the price that leaves about the base once the partner has taken its share: base 100 at 20%
// gives 125, of which 25 is the commission. The result is rounded to quarters, so 100 at 18% is
// 121.95 and becomes 122.
std::optional<double> commissionPrice(double base, double rate) {
    // Written as negations so that a NaN is turned away too. A rate of 100 would divide by zero,
    // and a higher one would give a negative price.
    if (!(base > 0) || !(rate < 100)) return std::nullopt;
    const double raw = base / (1 - rate / 100);
    const double price = double(money::roundBinary(raw * 4)) / 4;
    // A very small base can round down to 0, which is no price.
    if (!(price > 0)) return std::nullopt;
    return price;
}

void fillEmpty(ItemFormState &form, const QString &channel) {
    const double rate = form.commissionFor(channel);
    // Leaves a field that already holds a price as it is, and also one for which no price can be
    // worked out. The operator[] in the calls below creates the field if it was absent, so
    // priceRowHasField() finds it afterwards even when it stayed empty.
    auto fill = [&](QString &field, double base) {
        if (num0(field) > 0) return;
        if (const std::optional<double> price = commissionPrice(base, rate)) field = moneyText(*price);
    };
    if (!form.variations.empty()) {
        for (const MenuVariation &v : form.variations)
            fill(form.varChannelCtrls[chKey(v.id, channel)],
                 fallbackOf(form.varPriceCtrls.value(v.id), form.varParcelCtrls.value(v.id)));
    } else {
        fill(form.channelCtrls[channel], fallbackOf(form.priceCtrl, form.parcelCtrl));
    }
    for (const AddOn &a : form.addOns)
        fill(form.addOnChannelCtrls[chKey(a.id, channel)],
             fallbackOf(form.addOnPriceCtrls.value(a.id), form.addOnParcelCtrls.value(a.id)));
}

// Moves the price shared by all sizes into the sizes' own fields. With 150 shared, a size without
// an online price gets 150 and one already at 200 keeps it. Returns false when there was no shared
// price or no size could take it.
bool splitIntoSizes(ItemFormState &form, const QString &channel) {
    const std::optional<double> price = onePriceForAllSizes(form, channel);
    if (!price) return false;
    bool wrote = false;
    for (const MenuVariation &v : form.variations) {
        QString &field = form.varChannelCtrls[chKey(v.id, channel)];
        // Passes over sizes with their own online price and those still lacking a name or a
        // counter price, the same condition that onlinePriceRows() marks as not ready.
        if (num0(field) > 0 || form.varNameCtrls.value(v.id).trimmed().isEmpty() ||
            !(num0(form.varPriceCtrls.value(v.id)) > 0))
            continue;
        field = moneyText(*price);
        wrote = true;
    }
    // The shared price is emptied only after some size has taken it; otherwise it would be lost.
    if (wrote) form.channelCtrls[channel] = QString();
    return wrote;
}

// Lists sizes first, then extras, each group under a heading; an item without sizes has a single
// "Price" row instead of the first group. Headings carry an empty key and no base price, as they
// have no field.
std::vector<OnlinePriceRow> onlinePriceRows(const ItemFormState &form, const QString &channel) {
    using Kind = OnlinePriceRow::Kind;
    std::vector<OnlinePriceRow> rows;
    if (form.variations.empty()) {
        rows.push_back({Kind::Item, QStringLiteral("Price"), channel, fallbackOf(form.priceCtrl, form.parcelCtrl),
                        std::nullopt});
    } else {
        rows.push_back({Kind::Heading, QStringLiteral("SIZES"), {}, 0, std::nullopt});
        for (const MenuVariation &v : form.variations) {
            const QString name = form.varNameCtrls.value(v.id).trimmed();
            // A size needs both a name and a counter price before it is ready, and the hint says
            // so until then; an extra further down needs only its name.
            const bool ready = !name.isEmpty() && num0(form.varPriceCtrls.value(v.id)) > 0;
            rows.push_back({Kind::Size, name.isEmpty() ? QStringLiteral("Unnamed size") : name, chKey(v.id, channel),
                            fallbackOf(form.varPriceCtrls.value(v.id), form.varParcelCtrls.value(v.id)),
                            ready ? std::nullopt : std::optional<QString>(QStringLiteral("name + counter price first"))});
        }
    }
    if (!form.addOns.empty()) {
        rows.push_back({Kind::Heading, QStringLiteral("EXTRAS"), {}, 0, std::nullopt});
        for (const AddOn &a : form.addOns) {
            const QString name = form.addOnNameCtrls.value(a.id).trimmed();
            rows.push_back({Kind::Extra, name.isEmpty() ? QStringLiteral("Unnamed extra") : name, chKey(a.id, channel),
                            fallbackOf(form.addOnPriceCtrls.value(a.id), form.addOnParcelCtrls.value(a.id)),
                            name.isEmpty() ? std::optional<QString>(QStringLiteral("name it first")) : std::nullopt});
        }
    }
    return rows;
}

namespace {

// The pointer leads into the form, which keeps ownership. A heading gives nullptr, so each caller
// checks before using it.
QHash<QString, QString> *fieldsOf(ItemFormState &form, OnlinePriceRow::Kind kind) {
    switch (kind) {
    case OnlinePriceRow::Kind::Item: return &form.channelCtrls;
    case OnlinePriceRow::Kind::Size: return &form.varChannelCtrls;
    case OnlinePriceRow::Kind::Extra: return &form.addOnChannelCtrls;
    case OnlinePriceRow::Kind::Heading: break;
    }
    return nullptr;
}

}  // namespace

QString priceRowText(const ItemFormState &form, const OnlinePriceRow &row) {
    // The cast lets one fieldsOf() serve reading and writing; the form is only read here, through
    // a pointer to const. value() does not create a missing field, as operator[] would.
    const QHash<QString, QString> *fields = fieldsOf(const_cast<ItemFormState &>(form), row.kind);
    return fields ? fields->value(row.key) : QString();
}

// Tells a field that is absent from one that is empty, for which priceRowText() returns an empty
// text alike.
bool priceRowHasField(const ItemFormState &form, const OnlinePriceRow &row) {
    const QHash<QString, QString> *fields = fieldsOf(const_cast<ItemFormState &>(form), row.kind);
    return fields && fields->contains(row.key);
}

// Replaces the old text or creates the field; an empty text stays as an entry. A heading row
// changes nothing.
void setPriceRowText(ItemFormState &form, const OnlinePriceRow &row, const QString &text) {
    if (QHash<QString, QString> *fields = fieldsOf(form, row.kind)) fields->insert(row.key, text);
}

}  // namespace features::menu
