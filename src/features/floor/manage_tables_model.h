#pragma once

// The floor plan screens' decisions, without widgets: which tables show, the zone and table
// texts, the zone dialog's charge, the table form's checks and number suggestion, and the QR
// sticker's texts.

#include "models/staff.h"
#include "platform/gallery.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace features::floor {

inline const QString kMainHallId = QStringLiteral("default-main-hall");

// Every table (active or not) without a zone picked, else the picked zone's, in list order.
std::vector<RestaurantTable> visibleTables(const std::vector<RestaurantTable> &tables,
                                           const std::optional<QString> &zoneId);
int64_t tablesInZone(const std::vector<RestaurantTable> &tables, const QString &zoneId);
// The zone's name; "Main Hall" for the implicit zone; else the id itself.
QString zoneNameOf(const std::vector<Zone> &zones, const QString &zoneId);
// "T07", "T12", "T105".
QString tableBadge(int64_t number);
// The table number padded to two digits: "05", "123".
QString twoDigits(int64_t number);

struct EmptyTexts {
    QString title;
    QString hint;
};
EmptyTexts emptyTexts(bool zonePicked);

// The zone dialog's charge: shown without decimals when whole, empty when 0; read back as 0 when
// not a number, clamped to 0..1,000,000.
QString chargeText(double charge);
double parseCharge(const QString &text);
// A new zone, last in the order of `existing`.
Zone newZone(const QString &name, double charge, bool percent, int64_t existingZones, int64_t nowMs);
QString zoneInUseMessage(int64_t tables);
QString chargeHelp(bool percent, const QString &currencySymbol);

// The table form.
struct TableInput {
    QString name;
    QString number;
    QString seats;
};
// The first failed check's message, in order; none when the input is good.
std::optional<QString> tableInputError(const TableInput &input);
int64_t wholeNumber(const QString &text);
// The smallest number from 1 up that no table has.
int64_t suggestedNumber(const std::vector<RestaurantTable> &tables);
RestaurantTable tableFromForm(const std::optional<RestaurantTable> &existing, const TableInput &input,
                              const QString &zoneId, int64_t nowMs);
QString initialZoneId(const std::vector<Zone> &zones);

// The QR sticker and its saving.
QString stickerTitle(const QString &restaurantName);
QString stickerFileName(int64_t tableNumber);
// None for a saved picture, else the message.
std::optional<QString> gallerySaveMessage(platform::GallerySave outcome);

}  // namespace features::floor
