/*
 * Works out what the floor plan screens show and store, with plain values in and out; the time
 * comes in as nowMs. Form text is meant to pass tableInputError first, since tableFromForm parses
 * the same fields again and checks nothing itself. chargeText and parseCharge are a pair, one
 * writing the text that the other reads back.
 */
#include "features/floor/manage_tables_model.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <set>

namespace features::floor {

std::vector<RestaurantTable> visibleTables(const std::vector<RestaurantTable> &tables,
                                           const std::optional<QString> &zoneId) {
    if (!zoneId) return tables;
    std::vector<RestaurantTable> shown;
    for (const auto &t : tables)
        if (t.zoneId == *zoneId) shown.push_back(t);
    return shown;
}

int64_t tablesInZone(const std::vector<RestaurantTable> &tables, const QString &zoneId) {
    return std::count_if(tables.begin(), tables.end(), [&](const RestaurantTable &t) { return t.zoneId == zoneId; });
}

// The list is searched first, so a stored zone with the main hall's id shows its own name and the
// fixed text is only a fallback.
QString zoneNameOf(const std::vector<Zone> &zones, const QString &zoneId) {
    for (const auto &z : zones)
        if (z.id == zoneId) return z.name;
    if (zoneId == kMainHallId) return QStringLiteral("Main Hall");
    return zoneId;
}

QString twoDigits(int64_t number) {
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString tableBadge(int64_t number) {
    return QStringLiteral("T") + twoDigits(number);
}

EmptyTexts emptyTexts(bool zonePicked) {
    if (zonePicked)
        return {QStringLiteral("No Tables in This Zone"), QStringLiteral("Tap \"Add Table\" to add one to this zone")};
    return {QStringLiteral("No Tables Yet"), QStringLiteral("Tap \"Add Table\" to configure your first one")};
}

QString chargeText(double chargeValue) {
    // Written as a negation so that NaN, which fails every comparison, also gives the empty text.
    if (!(chargeValue > 0)) return QString();
    // Below 1e15 a whole double converts to int64_t exactly: 250.0 gives "250". Others, such as
    // 12.5, take the shortest text that reads back to the same value.
    if (chargeValue == std::floor(chargeValue) && chargeValue < 1e15)
        return QString::number(static_cast<int64_t>(chargeValue));
    return QString::number(chargeValue, 'g', QLocale::FloatingPointShortest);
}

double parseCharge(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return 0;
    return std::clamp(value, 0.0, 1'000'000.0);
}

Zone newZone(const QString &name, double charge, bool percent, int64_t existingZones, int64_t nowMs) {
    Zone zone;
    zone.id = QStringLiteral("zone-%1").arg(nowMs);
    zone.name = name;
    // Sort orders count from 0, so with three zones the new one gets 3.
    zone.sortOrder = existingZones;
    zone.charge = charge;
    zone.chargePercent = percent;
    return zone;
}

QString zoneInUseMessage(int64_t tables) {
    return QStringLiteral("Move the %1 table(s) in this zone first.").arg(tables);
}

QString chargeHelp(bool percent, const QString &currencySymbol) {
    if (percent) return QStringLiteral("Adds % of the bill for this zone (e.g. AC +10%). 0 = no charge.");
    return QStringLiteral("Adds a flat ") + currencySymbol + QStringLiteral(" per bill for this zone. 0 = no charge.");
}

// Blank text, "4.5" and a number too large for 64 bits all give 0, which tableInputError refuses
// for both the table number and the seats.
int64_t wholeNumber(const QString &text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

std::optional<QString> tableInputError(const TableInput &input) {
    if (input.name.trimmed().isEmpty()) return QStringLiteral("Table name is required");
    if (wholeNumber(input.number) <= 0) return QStringLiteral("Table number must be positive");
    const int64_t seats = wholeNumber(input.seats);
    if (seats < 1 || seats > 30) return QStringLiteral("Seats must be 1-30");
    return std::nullopt;
}

// Gaps are filled first: with 1, 2 and 4 taken the answer is 3, and without tables it is 1.
// Duplicate numbers collapse in the set.
int64_t suggestedNumber(const std::vector<RestaurantTable> &tables) {
    std::set<int64_t> taken;
    for (const auto &t : tables) taken.insert(t.number);
    int64_t n = 1;
    while (taken.count(n)) ++n;
    return n;
}

RestaurantTable tableFromForm(const std::optional<RestaurantTable> &existing, const TableInput &input,
                              const QString &zoneId, int64_t nowMs) {
    const QString name = input.name.trimmed();
    const int64_t number = wholeNumber(input.number);
    const int64_t seats = wholeNumber(input.seats);
    // An edit hands over just the four form fields; no new id is made and nowMs goes unused.
    if (existing) return existing->copyWith(name, number, seats, zoneId);
    RestaurantTable table;
    table.id = QStringLiteral("table-%1").arg(nowMs);
    table.number = number;
    table.name = name;
    table.seatCount = seats;
    table.zoneId = zoneId;
    table.createdAt = DateTime::fromMillisecondsSinceEpoch(nowMs);
    table.isActive = true;
    return table;
}

QString initialZoneId(const std::vector<Zone> &zones) {
    return zones.empty() ? kMainHallId : zones.front().id;
}

QString stickerTitle(const QString &restaurantName) {
    // The fallback is chosen before the upper-casing, so it prints as "RESTAURANT".
    const QString name = restaurantName.isEmpty() ? QStringLiteral("Restaurant") : restaurantName;
    return name.toUpper();
}

QString stickerFileName(int64_t tableNumber) {
    return QStringLiteral("table_") + twoDigits(tableNumber) + QStringLiteral("_qr");
}

std::optional<QString> gallerySaveMessage(platform::GallerySave outcome) {
    if (outcome == platform::GallerySave::Ok) return std::nullopt;
    return QStringLiteral("Save failed: ") + platform::gallerySaveErrorText(outcome);
}

}  // namespace features::floor
