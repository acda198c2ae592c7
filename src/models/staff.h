#pragma once

#include "core/utils/date_time.h"
#include "models/clearable.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

// What a staff member does.
enum class StaffRole { waiter, kitchen, manager, cashier, deliveryBoy, other };

namespace StaffRoleExt {
// The stored word: "waiter", "kitchen", "manager", "cashier", "delivery", "other".
QString storageValue(StaffRole role);
// "Waiter", "Kitchen", "Manager", "Cashier", "Delivery Boy", "Other".
QString label(StaffRole role);
// "StaffRole.<name>".
QString toString(StaffRole role);
// The role of a stored word (exact, case-sensitive); anything else, none included, is a waiter.
StaffRole fromStorageValue(const std::optional<QString> &word);
}  // namespace StaffRoleExt

// Which orders a kitchen user sees.
enum class KitchenScope { all, dining, parcel };

namespace KitchenScopeExt {
QString storageValue(KitchenScope scope);
QString toString(KitchenScope scope);
// "dining" and "parcel" exactly; anything else is all.
KitchenScope fromStorageValue(const std::optional<QString> &word);
}  // namespace KitchenScopeExt

// A member of staff, kept in the cloud under "staff/<id>" and in the device's roster cache.
struct StaffMember {
    QString id;
    QString name = QStringLiteral("Staff");
    QString mobile;
    QString pinHash;
    QStringList assignedZoneIds;
    bool isActive = true;
    DateTime createdAt;
    StaffRole role = StaffRole::waiter;
    KitchenScope kitchenScope = KitchenScope::all;
    double salaryAmount = 0;
    QString salaryType = QStringLiteral("monthly");  // "daily", "weekly"; anything else is monthly
    QString designation;
    bool isOnline = false;                      // a rider's presence
    std::optional<QStringList> allowedScreens;  // "dashboard", "menu", "reports"; none: the role's default

    // Missing or null keys take the defaults (a missing creation time is now); throws
    // MapReadError for a value of the wrong kind.
    static StaffMember fromJson(const QVariantMap &map);
    // "isOnline" only when online, "allowedScreens" only when set.
    QVariantMap toJson() const;

    struct Changes {
        std::optional<QString> name{};
        std::optional<QString> mobile{};
        std::optional<QString> pinHash{};
        std::optional<QStringList> assignedZoneIds{};
        std::optional<bool> isActive{};
        std::optional<StaffRole> role{};
        std::optional<KitchenScope> kitchenScope{};
        std::optional<double> salaryAmount{};
        std::optional<QString> salaryType{};
        std::optional<QString> designation{};
        Clearable<QStringList> allowedScreens{};
    };
    // Id, creation time and presence always carry over.
    StaffMember copyWith(const Changes &changes) const;

    // The designation when not empty, else the role's label.
    QString displayRole() const;
    // Whether `pin`, as typed, matches the stored hash.
    bool verifyPin(const QString &pin) const;

    bool operator==(const StaffMember &) const = default;
};

// A table of the floor plan, kept in the cloud under "tables/<id>".
struct RestaurantTable {
    QString id;
    int64_t number = 1;
    QString name = QStringLiteral("Table");
    int64_t seatCount = 4;
    QString zoneId = QStringLiteral("default-main-hall");
    DateTime createdAt;
    bool isActive = true;

    static RestaurantTable fromJson(const QVariantMap &map);
    QVariantMap toJson() const;

    // A new table with all four replaced; id, creation time and the active flag carry over.
    RestaurantTable copyWith(const QString &name, int64_t number, int64_t seatCount, const QString &zoneId) const;

    // The link printed in the table's QR code: "https://<ordering host>/o/<key>/t/<number>",
    // with "?b=<business id>" (percent-encoded) when a business id is given and not blank.
    QString customerUrl(const QString &restaurantKey, const std::optional<QString> &businessId) const;

    bool operator==(const RestaurantTable &) const = default;
};

// A zone of tables with its service charge, kept in the cloud under "zones/<id>".
struct Zone {
    QString id;
    QString name;
    int64_t sortOrder = 0;
    std::vector<int64_t> tableNumbers;
    double charge = 0;
    bool chargePercent = true;  // true: `charge` is a percentage; false: a flat amount per bill

    // "id" and "name" must be present as texts; throws MapReadError otherwise.
    static Zone fromJson(const QVariantMap &map);
    QVariantMap toJson() const;

    struct Changes {
        std::optional<QString> name{};
        std::optional<std::vector<int64_t>> tableNumbers{};
        std::optional<double> charge{};
        std::optional<bool> chargePercent{};
    };
    Zone copyWith(const Changes &changes) const;

    // The zone's charge on a bill: a percentage of the subtotal or the flat amount; 0 when
    // the charge is not above 0. Left unrounded.
    double chargeOn(double subtotal) const;

    bool operator==(const Zone &) const = default;
};
