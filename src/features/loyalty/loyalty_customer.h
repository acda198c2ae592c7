#pragma once

// A member's details as the customer gave them on the join page (cloud "loyalty_customers").

#include <QString>
#include <QVariantMap>

#include <optional>

namespace features::loyalty {

struct Birthday {
    int day = 0;
    int month = 0;
    bool operator==(const Birthday &) const = default;
};

struct LoyaltyCustomer {
    QString phone;  // trimmed, never empty
    QString name;
    QString dob;
    QString address;

    // None without a phone. Throws MapReadError when a field is there but holds no text.
    static std::optional<LoyaltyCustomer> fromMap(const QVariantMap &map);
    // Day and month of a "<year>-<month>-<day>" date of birth; none for any other form.
    std::optional<Birthday> birthday() const;

    bool operator==(const LoyaltyCustomer &) const = default;
};

}  // namespace features::loyalty
