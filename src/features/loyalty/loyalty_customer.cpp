/*
 * Builds a member from a cloud document's fields and reads the birthday out of the date of birth
 * text. Both steps answer with nothing when the data does not fit, except that a field of the
 * wrong kind throws.
 */
#include "features/loyalty/loyalty_customer.h"

#include "models/map_read.h"

#include <QStringList>

namespace features::loyalty {

namespace {

// A text field, trimmed; empty when absent or null.
QString textOf(const QVariantMap &map, const QString &key) {
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull()) return {};
    if (value.typeId() != QMetaType::QString) throw MapReadError((key + QStringLiteral(" is not a text")).toStdString());
    return value.toString().trimmed();
}

}  // namespace

std::optional<LoyaltyCustomer> LoyaltyCustomer::fromMap(const QVariantMap &map) {
    LoyaltyCustomer customer;
    customer.phone = textOf(map, QStringLiteral("phone"));
    customer.name = textOf(map, QStringLiteral("name"));
    customer.dob = textOf(map, QStringLiteral("dob"));
    customer.address = textOf(map, QStringLiteral("address"));
    textOf(map, QStringLiteral("updatedAt"));  // read for its kind only
    // Checked after all fields are read, so a wrong kind throws even in a document without a
    // phone.
    if (customer.phone.isEmpty()) return std::nullopt;
    return customer;
}

std::optional<Birthday> LoyaltyCustomer::birthday() const {
    const QStringList parts = dob.split(QLatin1Char('-'));
    // "1990-07-05" splits into three parts and gives day 5, month 7. The year part is not
    // examined, and an empty text gives one part and so no birthday.
    if (parts.size() != 3) return std::nullopt;
    bool monthOk = false;
    bool dayOk = false;
    const int month = parts[1].toInt(&monthOk);
    const int day = parts[2].toInt(&dayOk);
    if (!monthOk || !dayOk || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    return Birthday{day, month};
}

}  // namespace features::loyalty
