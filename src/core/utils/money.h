#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// The one place where amounts are rounded. Rounding works on the value's shortest
// decimal form, halves away from zero, so binary fractions do not bite
// (10.605 -> 10.61, 1060.5 hundredths -> 1061, -2.5 -> -3 at whole units).
namespace money {

// `value` scaled by 10^decimals and rounded to a whole number (decimals 0..9).
int64_t roundScaled(double value, int decimals);

// Whole hundredths of `amount` (paise, fils).
inline int64_t toHundredths(double amount) { return roundScaled(amount, 2); }
inline double fromHundredths(int64_t hundredths) { return static_cast<double>(hundredths) / 100.0; }

// `amount` rounded to hundredths.
inline double round2(double amount) { return fromHundredths(toHundredths(amount)); }

// A computed double rounded to a whole number as it stands in binary, halves away from zero,
// with no decimal correction (1.005 * 100 lies just below 100.5 and gives 100). Partner
// settlements reckon their fils this way.
inline int64_t roundBinary(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<int64_t>(std::round(std::clamp(value, -9.2e18, 9.2e18)));
}

// `value` rounded to `decimals` places (halves away from zero).
double roundTo(double value, int decimals);

// An amount counts as present only above half a hundredth in magnitude.
inline bool isNonZero(double amount) { return amount > 0.005 || amount < -0.005; }

}  // namespace money
