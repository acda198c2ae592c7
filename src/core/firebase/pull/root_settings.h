#pragma once

#include "models/restaurant_settings.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace firebase::pull {

// Which pull rebuilds the settings record: they differ in which keys fall back to the
// device's value when the root document lacks them.
enum class SettingsPull { FullRestore, SyncBack };

// How the read of the security document ("private/security" under the root) ended.
struct SecurityRead {
    enum class Outcome { Found, Missing, Failed };
    Outcome outcome = Outcome::Failed;
    QVariantMap data;
};

// The settings record rebuilt from the root document's shared keys. A key the root lacks (or
// holds as null) takes `fallback`'s value where the pull lets it fall back, else the record's
// default. The device's printer fields come from `device` (defaults without one). The void PIN
// hash and the bill-number counters are left at their defaults: see below.
// Throws MapReadError for a value of the wrong kind. `what` names the root in errors.
RestaurantSettings settingsFromRoot(const QVariantMap &root, const QString &what, SettingsPull pull,
                                    const RestaurantSettings *fallback, const RestaurantSettings *device);

// The void PIN hash: the security document's, else the root's; after a failed read, the
// root's, else `fallback`'s, else none.
std::optional<QString> voidPinHashFrom(const QVariantMap &root, const QString &what, const SecurityRead &security,
                                       const RestaurantSettings *fallback);

// Sets the bill-number fields of `out`: "billingCounters" from the root, else `local`'s, else
// 0; the last numbers never below `local`'s or the root's; this device's counter pair
// restarts when `local` held another counter's.
void mergeBillCounters(RestaurantSettings &out, const QVariantMap &root, const QString &what,
                       const RestaurantSettings *local);

// The record the sync back stores: the root's shared keys over the device's stored record
// (none when it holds none), the device's own fields kept, the void PIN hash from the security
// read, the bill-number fields merged. Throws MapReadError for a value of the wrong kind.
RestaurantSettings settingsFromCloud(const QVariantMap &root, const QString &what, const SecurityRead &security,
                                     const RestaurantSettings *device);

// Raises the last numbers of `out` to `stored`'s (the counter number only when `stored` holds
// it for the same counter), so that numbers issued meanwhile are never given out again.
void raiseBillCounters(RestaurantSettings &out, const RestaurantSettings &stored);

}  // namespace firebase::pull
