#pragma once

#include <QString>

class RegionConfig;

// The largest figures a person may type. Far above any restaurant's real bill or stock line,
// and small enough that an amount's hundredths stay exact in a double at every product of
// the two (10^5 x 10^7 x 100 = 10^14 < 2^53).
namespace bounds {

inline constexpr double kMaxAmount = 10'000'000;  // a price, rate, payment, balance or salary
inline constexpr double kMaxQuantity = 100'000;   // a quantity of stock or of a purchase line

inline bool isAmountWithin(double amount) {
    return amount >= 0 && amount <= kMaxAmount;
}
inline bool isQuantityWithin(double quantity) {
    return quantity >= 0 && quantity <= kMaxQuantity;
}

// "Amount can be at most ₹1,00,00,000" / "Amount can be at most AED 10,000,000".
QString amountLimitText(const RegionConfig &region);
// "Quantity can be at most 1,00,000" / "Quantity can be at most 100,000".
QString quantityLimitText(const RegionConfig &region);

}  // namespace bounds
