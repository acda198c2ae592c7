/*
 * Changes the rows and pick lists of an open item form, works out what its pickers offer, and
 * reads sizes and extras back from their fields. A row is split in two: the vector holds its id,
 * order and saved values, while the typed name and prices sit in maps under that id. Adding and
 * removing therefore always change both sides together, and variationsFromRows and addOnsFromRows
 * join them again into new rows, leaving the form as it was.
 */
#include "features/menu/item_options.h"

#include "core/utils/ids.h"
#include "features/menu/channel_prices.h"

#include <QSet>

#include <algorithm>

namespace features::menu {

namespace {

// Adds a row that has only a new id, with a blank text for each of its fields. The maps are filled
// before the push_back, since the move may leave row.id empty.
template <typename Row>
void addRow(std::vector<Row> &rows, const QStringList &channels, QHash<QString, QString> &names,
            QHash<QString, QString> &prices, QHash<QString, QString> &parcels, QHash<QString, QString> &channelFields) {
    Row row;
    row.id = ids::newUuid();
    for (QHash<QString, QString> *fields : {&names, &prices, &parcels}) fields->insert(row.id, QString());
    for (const QString &channel : channels) channelFields.insert(chKey(row.id, channel), QString());
    rows.push_back(std::move(row));
}

// Removes the row and its texts; an id without a row changes nothing. Pass an id held outside the
// form's rows and maps, because it is still read while their entries are being removed.
template <typename Row>
void removeRow(std::vector<Row> &rows, const QString &id, const QStringList &channels, QHash<QString, QString> &names,
               QHash<QString, QString> &prices, QHash<QString, QString> &parcels,
               QHash<QString, QString> &channelFields) {
    for (QHash<QString, QString> *fields : {&names, &prices, &parcels}) fields->remove(id);
    for (const QString &channel : channels) channelFields.remove(chKey(id, channel));
    std::erase_if(rows, [&](const Row &row) { return row.id == id; });
}

// A saved row's name, prices and channel prices, read from its fields.
template <typename Row>
Row rowFromFields(const Row &row, const ItemFormState &form, const QHash<QString, QString> &names,
                  const QHash<QString, QString> &prices, const QHash<QString, QString> &parcels,
                  const QHash<QString, QString> &channelFields) {
    // Starts from the saved row, so values without a field in the form are carried over.
    Row out = row;
    out.name = names.value(row.id).trimmed();
    out.price = num0(prices.value(row.id));
    const double parcel = num0(parcels.value(row.id));
    // A blank, zero, negative or unreadable parcel text means no parcel price: "40" gives 40, "0"
    // gives none.
    out.parcelPrice = parcel > 0 ? std::optional<double>(parcel) : std::nullopt;
    out.channelPrice = mergedChannelPrices(row.channelPrice, form.partnerChannels,
                                           [&](const QString &channel) -> std::optional<QString> {
                                               // The lookup tells a channel that has no field
                                               // (nullopt) from one whose field is blank, which
                                               // value() would merge into the same empty text.
                                               const auto it = channelFields.constFind(chKey(row.id, channel));
                                               if (it == channelFields.constEnd()) return std::nullopt;
                                               return *it;
                                           });
    return out;
}

// The rows that have a name once read from their fields.
template <typename Row>
std::vector<Row> namedRows(const std::vector<Row> &rows, const ItemFormState &form, const QHash<QString, QString> &names,
                           const QHash<QString, QString> &prices, const QHash<QString, QString> &parcels,
                           const QHash<QString, QString> &channelFields) {
    std::vector<Row> out;
    for (const Row &row : rows) {
        Row read = rowFromFields(row, form, names, prices, parcels, channelFields);
        // The name is already trimmed, so a row named with spaces alone is dropped whatever its
        // prices. The others keep their order.
        if (!read.name.isEmpty()) out.push_back(std::move(read));
    }
    return out;
}

}  // namespace

void addVariation(ItemFormState &form) {
    addRow(form.variations, form.partnerChannels, form.varNameCtrls, form.varPriceCtrls, form.varParcelCtrls,
           form.varChannelCtrls);
}

void addAddOn(ItemFormState &form) {
    addRow(form.addOns, form.partnerChannels, form.addOnNameCtrls, form.addOnPriceCtrls, form.addOnParcelCtrls,
           form.addOnChannelCtrls);
}

void removeVariation(ItemFormState &form, const QString &id) {
    removeRow(form.variations, id, form.partnerChannels, form.varNameCtrls, form.varPriceCtrls, form.varParcelCtrls,
              form.varChannelCtrls);
}

void removeAddOn(ItemFormState &form, const QString &id) {
    removeRow(form.addOns, id, form.partnerChannels, form.addOnNameCtrls, form.addOnPriceCtrls,
              form.addOnParcelCtrls, form.addOnChannelCtrls);
}

// The last meal time can't be switched off: with lunch and dinner, toggling lunch leaves dinner,
// and toggling dinner then changes nothing.
void toggleMealTime(ItemFormState &form, const QString &mealTime) {
    if (!form.mealTimes.contains(mealTime)) {
        form.mealTimes << mealTime;
    } else if (form.mealTimes.size() > 1) {
        form.mealTimes.removeAll(mealTime);
    }
}

void toggleId(QStringList &ids, const QString &id) {
    // removeAll returns how many it removed, so 0 means the id was not picked and is added at the
    // end.
    if (!ids.removeAll(id)) ids << id;
}

QStringList stationChips(const std::vector<Category> &categories, const std::vector<MenuItem> &menu) {
    QSet<QString> seen;
    QStringList out;
    auto take = [&](const std::optional<QString> &counter) {
        // Trimming and upper case make " grill" and "Grill" one chip, GRILL. A missing counter
        // becomes an empty text and is skipped.
        const QString station = counter.value_or(QString()).trimmed().toUpper();
        if (station.isEmpty() || seen.contains(station)) return;
        seen.insert(station);
        out << station;
    };
    for (const Category &c : categories) take(c.counter);
    for (const MenuItem &m : menu) take(m.counter);
    // Sorting makes the chip order independent of the order of categories and menu items.
    std::sort(out.begin(), out.end());
    return out;
}

// Names the station an item follows when its own is blank. A category that is not found, or has no
// station, gets the general hint.
QString stationHint(const std::vector<Category> &categories, const QString &selectedCategoryId) {
    for (const Category &c : categories) {
        if (c.id != selectedCategoryId) continue;
        const QString station = c.counter.value_or(QString()).trimmed();
        if (station.isEmpty()) break;
        // Both values go into a single arg call, so a "%2" inside a category name is left as text
        // and not replaced by the station.
        return QStringLiteral("Leave blank to follow %1 → %2").arg(c.name, station);
    }
    return QStringLiteral("Leave blank to follow the category");
}

// Leaves out combos, so a combo can't be picked into another, and the item being edited, so it
// can't contain itself. With no item being edited, only combos are left out.
std::vector<MenuItem> comboChoices(const std::vector<MenuItem> &menu, const std::optional<MenuItem> &editing) {
    std::vector<MenuItem> out;
    for (const MenuItem &m : menu) {
        if ((editing && m.id == editing->id) || m.isCombo) continue;
        out.push_back(m);
    }
    return out;
}

// Unlike comboChoices, this keeps combos: they may be suggested with another item.
std::vector<MenuItem> suggestionChoices(const std::vector<MenuItem> &menu, const std::optional<MenuItem> &editing) {
    std::vector<MenuItem> out;
    for (const MenuItem &m : menu) {
        if (editing && m.id == editing->id) continue;
        out.push_back(m);
    }
    return out;
}

std::vector<MenuVariation> variationsFromRows(const ItemFormState &form) {
    std::vector<MenuVariation> out = namedRows(form.variations, form, form.varNameCtrls, form.varPriceCtrls,
                                               form.varParcelCtrls, form.varChannelCtrls);
    // A size needs a price above 0 as well as a name: "Large" with a blank price reads as 0 and is
    // left out.
    std::erase_if(out, [](const MenuVariation &v) { return !(v.price > 0); });
    return out;
}

// An extra needs only a name; with a blank price it is kept at 0.
std::vector<AddOn> addOnsFromRows(const ItemFormState &form) {
    return namedRows(form.addOns, form, form.addOnNameCtrls, form.addOnPriceCtrls, form.addOnParcelCtrls,
                     form.addOnChannelCtrls);
}

}  // namespace features::menu
