/*
 * Turns the cart into single units, tracks which group each belongs to, and prices the groups. The
 * assignment is a vector parallel to the units, holding a 0-based group index per unit.
 * splitGroups works the discount and zone charge out once for the whole cart and then shares them
 * out, so the groups add up to the cart as long as each unit is in a group.
 */
#include "features/cashier/billing/split_bill_model.h"

#include "core/region/region_config.h"
#include "features/cashier/billing/billing_service.h"

#include <QHash>

namespace features::cashier {

std::vector<BillItem> splitUnits(const CurrentOrder &cart) {
    std::vector<BillItem> units;
    for (const BillItem &line : cart.allFlattenedItems()) {
        BillItem unit = line;
        unit.quantity = 1;
        unit.parcelQty = 1;
        // A line of quantity 2 and parcelQty 3 yields 6 units; a count of 0 yields none.
        for (int64_t n = 0; n < line.quantity * line.parcelQty; ++n) units.push_back(unit);
    }
    return units;
}

void foldGroups(std::vector<int> &assign, int groups) {
    // Going down to 2 groups turns 0, 3, 1, 2 into 0, 0, 1, 0.
    for (int &group : assign)
        if (group >= groups) group = 0;
}

int nextGroup(int group, int groups) {
    // With 3 groups, 2 goes back to 0. The test avoids a remainder by zero.
    return groups > 0 ? (group + 1) % groups : 0;
}

double groupAmount(const std::vector<BillItem> &units, const std::vector<int> &assign, int group) {
    double amount = 0;
    for (std::size_t i = 0; i < units.size() && i < assign.size(); ++i)
        if (assign[i] == group) amount += units[i].total();
    return amount;
}

QString groupColour(int group) {
    static const char *const kColours[] = {"#1E9189", "#C77C00", "#42A5F5", "#FF9800",
                                           "#14B8A6", "#FF4444", "#60A5FA", "#A78BFA"};
    // Adding 8 before the second remainder keeps a negative index in the table: -1 gives 7.
    return QString::fromLatin1(kColours[((group % 8) + 8) % 8]);
}

std::vector<SplitGroup> splitGroups(const std::vector<BillItem> &units, const std::vector<int> &assign, int groups,
                                    const CurrentOrder &cart, const std::optional<Zone> &zone) {
    double s = 0;
    for (const BillItem &line : cart.allFlattenedItems()) s += line.total();
    const double d = cart.discountAmountFor(s);
    const double n = s - d;
    // The zone charge is worked out on the amount left after the discount, so its shares below use
    // the same base.
    const double z = zone ? zoneChargeOf(zone, n) : 0;

    std::vector<SplitGroup> kept;
    for (int g = 0; g < groups; ++g) {
        SplitGroup group;
        group.label = g + 1;
        // Maps a line key to a position in group.items; a position stays valid when the vector
        // grows, a pointer would not.
        QHash<QString, std::size_t> byKey;
        for (std::size_t i = 0; i < units.size() && i < assign.size(); ++i) {
            if (assign[i] != g) continue;
            const QString key = lineKeyOf(units[i]);
            auto found = byKey.constFind(key);
            if (found == byKey.constEnd()) {
                byKey.insert(key, group.items.size());
                group.items.push_back(units[i]);
            } else {
                // Units have parcelQty 1, so adding to the quantity alone counts the merged line
                // correctly.
                group.items[*found].quantity += 1;
            }
        }
        // Labels are not renumbered: if only the first and third groups hold units, they stay 1
        // and 3.
        if (group.items.empty()) continue;
        for (const BillItem &line : group.items) group.sub += line.total();
        // For a cart of 400 with 40 off and a zone charge of 36, a group of 100 gets 10 of the
        // discount and (100 - 10) * 36 / 360 = 9 of the charge. The tests also keep a zero cart
        // from dividing by zero.
        group.discount = d > 0 && s > 0 ? d * group.sub / s : 0;
        group.zone = z > 0 && n > 0 ? (group.sub - group.discount) * z / n : 0;
        kept.push_back(std::move(group));
    }
    return kept;
}

QStringList splitPaymentMethods(const RestaurantSettings &settings) {
    QStringList methods{QStringLiteral("Cash")};
    if (RegionConfig::fromCountry(settings.country).upiEnabled) methods << QStringLiteral("UPI");
    methods << QStringLiteral("Card");
    methods << settings.customPaymentMethods;
    return methods;
}

QString groupQuestion(const SplitGroup &group, const RestaurantSettings &settings) {
    // The amount shown is the group's items alone, before its discount and zone shares.
    return QStringLiteral("Group G%1 · items %2 — paid by?")
        .arg(group.label)
        .arg(RegionConfig::fromCountry(settings.country).money(group.sub, true).trimmed());
}

namespace split_texts {
QString action(int mode, int people, int groups) {
    return mode == 0 ? QStringLiteral("BILL · %1 EQUAL").arg(people) : QStringLiteral("BILL · %1 SEPARATE").arg(groups);
}
QString equalSaved(int people) {
    return QStringLiteral("Split bill saved · %1 equal shares").arg(people);
}
QString splitInto(int bills) {
    return QStringLiteral("Split into %1 bills").arg(bills);
}
QString partlySaved(const QStringList &numbers) {
    return QStringLiteral("Saved %1; the other bills failed — tap BILL again for the rest.")
        .arg(numbers.join(QStringLiteral(", ")));
}
}  // namespace split_texts

}  // namespace features::cashier
