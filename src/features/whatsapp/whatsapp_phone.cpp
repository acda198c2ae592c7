/*
 * Reduces a typed number to ASCII digits without leading zeros, and adds the dial code only when
 * exactly the region's mobile length is left.
 */
#include "features/whatsapp/whatsapp_phone.h"

#include "core/region/region_config.h"

namespace features::whatsapp {

QString normalizeWhatsAppPhone(const QString &phone, const RegionConfig &region) {
    QString digits;
    for (const QChar c : phone)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    qsizetype zeros = 0;
    while (zeros < digits.size() && digits.at(zeros) == QLatin1Char('0')) ++zeros;
    // With mobileDigits 9 and dialCode 971, 050 123 4567 becomes 501234567 and then 971501234567.
    digits.remove(0, zeros);
    if (digits.size() == region.mobileDigits) digits.prepend(region.dialCode);
    return digits.size() < 11 ? QString() : digits;
}

}  // namespace features::whatsapp
