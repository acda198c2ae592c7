/*
 * Decides whether a phone is complete enough to identify a loyalty card.
 */
#include "features/loyalty/loyalty_key.h"

#include "core/region/phone_number.h"

namespace features::loyalty {

QString loyaltyKeyOf(const std::optional<QString> &phone, const RegionConfig &region) {
    const QString key = phone::keyOf(phone.value_or(QString()), region);
    // Eleven characters pass, ten give no key.
    return key.size() < 11 ? QString() : key;
}

}  // namespace features::loyalty
