/*
 * Works out what an item, add-on or variation costs for an order, and how well an item matches a
 * typed search. Prices fall through a fixed order of candidates, with the channel price ahead of
 * parcel and base prices. For searches, queryOf prepares the text once and scoreOf then grades
 * items against it, lower being better.
 */
#include "models/menu_pricing.h"

#include <QRegularExpression>

namespace {

// The trimmed channel, none when it is missing or blank.
std::optional<QString> channelKey(const std::optional<QString> &channel) {
    if (!channel) return std::nullopt;
    QString key = channel->trimmed();
    if (key.isEmpty()) return std::nullopt;
    return key;
}

// The price under the channel when it counts (above 0).
std::optional<double> channelPriceOf(const ChannelPrices &prices, const std::optional<QString> &key) {
    if (!key) return std::nullopt;
    const auto it = prices.constFind(*key);
    // Written as !(x > 0) so that NaN is turned away along with 0 and negative prices.
    if (it == prices.constEnd() || !(*it > 0)) return std::nullopt;
    return *it;
}

bool counts(const std::optional<double> &price) {
    return price && *price > 0;
}

// The four steps shared by items and add-ons: channel price, base price for the restaurant's
// own table, parcel price, base price.
double priceOf(double price, const std::optional<double> &parcelPrice, const ChannelPrices &channelPrices,
               const std::optional<QString> &channel, bool parcel) {
    // With base 20, parcel 22 and "talabat" 25, the channel " talabat " gives 25 even for a
    // parcel; without a channel a parcel gives 22 and a table order 20.
    if (auto byChannel = channelPriceOf(channelPrices, channelKey(channel))) return *byChannel;
    if (!parcel) return price;
    if (counts(parcelPrice)) return *parcelPrice;
    return price;
}

}  // namespace

double priceForChannel(const MenuItem &item, const std::optional<QString> &channel, bool parcel) {
    return priceOf(item.price, item.parcelPrice, item.channelPrice, channel, parcel);
}

double priceForChannel(const AddOn &addOn, const std::optional<QString> &channel, bool parcel) {
    return priceOf(addOn.price, addOn.parcelPrice, addOn.channelPrice, channel, parcel);
}

double resolvePrice(const MenuItem &item, bool parcel, const std::optional<QString> &variationName,
                    const std::optional<QString> &channel, std::optional<double> fallbackPrice) {
    if (!variationName) return priceForChannel(item, channel, parcel);
    // Names are compared exactly, and the first match wins when two variations share a name.
    const auto variation = std::find_if(item.variations.begin(), item.variations.end(),
                                        [&](const MenuVariation &v) { return v.name == *variationName; });
    if (variation == item.variations.end()) {
        if (fallbackPrice) return *fallbackPrice;
        return priceForChannel(item, channel, parcel);
    }
    const std::optional<QString> key = channelKey(channel);
    if (auto own = channelPriceOf(variation->channelPrice, key)) return *own;
    // The item's channel price comes before the variation's own base price: a variation at 30
    // sells for 28 when only the item has a channel price of 28.
    if (auto itemWide = channelPriceOf(item.channelPrice, key)) return *itemWide;
    // A variation's base price stands as it is, even 0.
    if (!parcel) return variation->price;
    if (counts(variation->parcelPrice)) return *variation->parcelPrice;
    return variation->price;
}

QString initialsOf(const QString &name) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString initials;
    // Skipping empty parts keeps at(0) valid when the name has leading or trailing blanks; a blank
    // name gives no initials.
    for (const QString &word : name.split(blanks, Qt::SkipEmptyParts)) initials += word.at(0);
    return initials.toLower();
}

QString mealLabel(const QString &value, const QString &country) {
    if (value == QLatin1String("Tiffin") && country == QLatin1String("AE")) return QStringLiteral("Breakfast");
    return value;
}

namespace menu_search {

bool isCodeQuery(const QString &searchText) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(searchText).hasMatch();
}

Query queryOf(const QString &query) {
    Query q;
    q.trimmed = query.trimmed();
    q.text = q.trimmed.toLower();
    // The test needs trimmed text, as " 12 " with its blanks would not count as digits only.
    q.codeOnly = isCodeQuery(q.text);
    return q;
}

int scoreOf(const MenuItem &item, const Query &query) {
    const QString code = item.shortCode ? item.shortCode->trimmed().toLower() : QString();
    if (!code.isEmpty() && code == query.text) return 0;
    // For an item with code "12", the query "12" has already scored 0 and "1" scores 1 here.
    if (!code.isEmpty() && code.startsWith(query.text)) return 1;
    // Stops a digit query at the codes. rankSearch clears codeOnly for its second pass, where "65"
    // can reach "Chicken 65" with score 4.
    if (query.codeOnly) return kNoMatch;
    if (initialsOf(item.name).startsWith(query.text)) return 2;
    const QString name = item.name.toLower();
    if (name.startsWith(query.text)) return 3;
    if (name.contains(query.text)) return 4;
    // Compared with the trimmed query as typed, not the lower-case one, because nameAr is not
    // lowered either.
    if (item.nameAr && item.nameAr->contains(query.trimmed)) return 5;
    return kNoMatch;
}

}  // namespace menu_search
