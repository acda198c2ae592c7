/*
 * Turns the zones a waiter may see into the banner line of the tables tab, with no state of its
 * own.
 */
#include "features/waiter_tablet/shell/tables_tab_model.h"

#include <QStringList>

#include <algorithm>

namespace features::waiter_tablet {

std::optional<QString> zoneBannerText(const std::optional<std::set<QString>> &zoneIds, const std::vector<Zone> &zones) {
    // An empty set gives no banner, just like a missing one.
    if (!zoneIds || zoneIds->empty()) return std::nullopt;
    QStringList names;
    for (const QString &id : *zoneIds) {
        const auto found = std::find_if(zones.begin(), zones.end(), [&](const Zone &z) { return z.id == id; });
        names.push_back(found == zones.end() ? id : found->name);
    }
    // The set runs by id, so the names need their own sort. It compares characters by code, which
    // puts "Patio" before "bar".
    std::sort(names.begin(), names.end());
    return QStringLiteral("%1  %2")
        .arg(zoneIds->size() == 1 ? QStringLiteral("YOUR ZONE") : QStringLiteral("YOUR ZONES"),
             names.join(QStringLiteral(" · ")));
}

}  // namespace features::waiter_tablet
