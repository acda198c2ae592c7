/*
 * Reduces typed phone numbers to digit-only keys, so different spellings compare equal, and
 * formats such keys for display.
 */
#include "core/region/phone_number.h"

#include "core/region/region_config.h"

namespace phone {

QString keyOf(const QString &phone, const RegionConfig &region) {
    QString digits;
    digits.reserve(phone.size());
    for (const QChar c : phone)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    qsizetype zeros = 0;
    while (zeros < digits.size() && digits.at(zeros) == QLatin1Char('0')) ++zeros;
    // With dial code 971 and nine mobile digits, 00971501234567, 0501234567 and 501234567 all end
    // as 971501234567.
    digits.remove(0, zeros);
    if (digits.size() == region.mobileDigits) digits.prepend(region.dialCode);
    return digits;
}

QString shownKey(const QString &key, const RegionConfig &region) {
    if (key.size() == region.dialCode.size() + region.mobileDigits && key.startsWith(region.dialCode))
        return QLatin1Char('+') + region.dialCode + QLatin1Char(' ') + key.mid(region.dialCode.size());
    // Eleven or more digits are shown as an international number.
    if (key.size() >= 11) return QLatin1Char('+') + key;
    return key;
}

}  // namespace phone
