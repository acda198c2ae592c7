/*
 * Works out the add-on sums, display texts and add-on lists that bill lines and kitchen order
 * lines share, holding no state of its own.
 */
#include "models/line_values.h"

#include "models/map_read.h"

namespace line_values {

double addOnsUnitTotal(const std::vector<AddOn> &addOns) {
    double sum = 0;
    for (const AddOn &a : addOns) sum += a.price;
    return sum;
}

QString displayName(const QString &name, const std::optional<QString> &variationName) {
    // An empty variation counts as none; otherwise the name would end in a dangling " - ".
    if (!variationName || variationName->isEmpty()) return name;
    return name + QStringLiteral(" - ") + *variationName;
}

QString comboComponentsLine(const QStringList &components) {
    QStringList parts;
    parts.reserve(components.size());
    for (const QString &c : components) parts << QStringLiteral("- ") + c;
    return parts.join(QStringLiteral("   "));
}

QVariantList addOnMaps(const std::vector<AddOn> &addOns) {
    QVariantList out;
    out.reserve(static_cast<qsizetype>(addOns.size()));
    for (const AddOn &a : addOns) out << a.toMap();
    return out;
}

std::vector<AddOn> readAddOns(const MapReader &reader, const QString &key) {
    std::vector<AddOn> out;
    // Skipped entries leave no gap, so the result may be shorter than the stored list and its
    // positions may differ.
    for (const QVariant &e : reader.list(key))
        if (e.typeId() == QMetaType::QVariantMap) out.push_back(AddOn::fromMap(e.toMap()));
    return out;
}

}  // namespace line_values
