#include "features/loyalty/loyalty_key.h"

namespace features::loyalty {

QString loyaltyKeyOf(const std::optional<QString> &phone, const RegionConfig &region) {
    QString digits;
    if (phone) {
        digits.reserve(phone->size());
        for (const QChar c : *phone) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
        }
    }
    int zeros = 0;
    while (zeros < digits.size() && digits.at(zeros) == QLatin1Char('0')) ++zeros;
    digits.remove(0, zeros);
    if (digits.size() == region.mobileDigits) digits.prepend(region.dialCode);
    return digits.size() < 11 ? QString() : digits;
}

}  // namespace features::loyalty
