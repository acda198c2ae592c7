/*
 * Rounds a double by its shortest round-trip decimal digits, halves away from zero, and can scale
 * the whole number back down to a rounded double.
 */
#include "core/utils/money.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace money {

int64_t roundScaled(double value, int decimals) {
    if (!std::isfinite(value) || value == 0.0) return 0;
    // Shortest round-trip digits: d1 d2 ... dn x 10^exp.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    *res.ptr = '\0';
    char *e = std::strchr(buf, 'e');
    const int exp10 = std::atoi(e + 1);
    char digits[32];
    int nd = 0;
    for (char *p = buf; p < e; ++p)
        if (*p >= '0' && *p <= '9') digits[nd++] = *p;
    // value = 0.d1d2...dn x 10^(exp10+1); the integer part of value*10^decimals has
    // (exp10 + 1 + decimals) digits.
    const int intDigits = exp10 + 1 + decimals;
    // Eighteen digits always fit an int64_t; longer results take the floating-point path, capped
    // at 9.2e18 before the cast.
    if (intDigits > 18) {
        const double scaled = std::fabs(value) * std::pow(10.0, decimals);
        const int64_t r = static_cast<int64_t>(std::min(scaled + 0.5, 9.2e18));
        return value < 0 ? -r : r;
    }
    int64_t whole = 0;
    // 1.005 at two decimals has digits 1005 and intDigits 3: whole is 100, and the next digit, 5,
    // makes it 101. Missing digits count as zeros.
    for (int k = 0; k < intDigits; ++k) whole = whole * 10 + (k < nd ? digits[k] - '0' : 0);
    // With intDigits 0 the first digit still decides: 0.005 at two decimals gives 1, while 0.0005
    // gives 0.
    const bool roundUp = intDigits >= 0 && intDigits < nd && digits[intDigits] >= '5';
    if (intDigits < 0) whole = 0;
    if (roundUp) ++whole;
    return value < 0 ? -whole : whole;
}

double roundTo(double value, int decimals) {
    static const double pow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (decimals < 0) decimals = 0;
    if (decimals > 9) decimals = 9;
    if (!std::isfinite(value)) return value;
    return static_cast<double>(roundScaled(value, decimals)) / pow10[decimals];
}

}  // namespace money
