#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// The one place where computed amounts are rounded. Every rounding works on the double
// as it stands in binary, halves away from zero, in the order the computation is written:
// 1.9 + 0.095 is the double 1.99499999..., whose product by 100 is exactly 199.5, so the
// total is 2.00; 1.005 * 100 lies just below 100.5 and gives 100. Never round an amount
// through its shortest decimal text: another till doing the same arithmetic would
// disagree by a hundredth.
namespace money {

// round(value): a computed double to the nearest whole number, halves away from zero.
// Use it for every rounding written as a computation ("round(x × 100)", "multiply by 4,
// round, divide by 4", settlement fils, pixel values).
inline int64_t roundBinary(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<int64_t>(std::round(std::clamp(value, -9.2e18, 9.2e18)));
}

// round(amount × 100): the whole hundredths (paise, fils) of a computed amount.
inline int64_t hundredthsOf(double amount) { return roundBinary(amount * 100); }
inline double fromHundredths(int64_t hundredths) { return static_cast<double>(hundredths) / 100.0; }

// round(amount × 100) / 100: a computed amount taken to the nearest hundredth, the form
// of every "rounded to two decimals, halves away from zero" (discounts, tips, shares).
inline double roundToHundredths(double amount) { return fromHundredths(hundredthsOf(amount)); }

// An amount counts as present only above half a hundredth in magnitude.
inline bool isNonZero(double amount) { return amount > 0.005 || amount < -0.005; }

}  // namespace money
