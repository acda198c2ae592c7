#pragma once

// One customer of the restaurant's address book, as stored under its phone key.

#include "core/utils/date_time.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace features::cashier {

struct SavedCustomer {
    QString phone;
    QString name;
    QString address;
    int64_t orderCount = 0;
    std::optional<DateTime> updatedAt;

    // None for no map; a value of another kind throws MapReadError.
    static std::optional<SavedCustomer> fromMap(const std::optional<QVariantMap> &map);
    bool operator==(const SavedCustomer &) const = default;
};

}  // namespace features::cashier
