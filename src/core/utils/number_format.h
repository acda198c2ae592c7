#pragma once

#include <QString>

// Formatting primitives for every number and amount a person reads: screens,
// tickets, PDFs and messages. Each rounds the double's exact binary value, ties away from
// zero (printf rounds them to even): 1.005 is just below the half and shows 1.00.
namespace fmt {

enum class Grouping {
    None,           // 1234567.50
    Indian,         // 12,34,567.50
    International,  // 1,234,567.50
};

// Fixed decimals, no grouping: formatFixed(2.5, 0) == "3", formatFixed(0.125, 2) == "0.13".
QString fixed(double value, int decimals);

// Fixed decimals with digit grouping; a value that rounds to zero has no minus sign.
QString number(double value, int decimals, Grouping grouping);

// Groups a run of ASCII digits: groupDigits("12345678", Indian) == "1,23,45,678".
QString groupDigits(const QString &digits, Grouping grouping);

// An amount with the currency symbol before it: "₹1,23,456", "AED 1,234.50", "-₹5".
// `separator` stands between symbol and digits ("" for ₹, " " for AED).
QString currency(double value, const QString &symbol, int decimals, Grouping grouping,
                 const QString &separator = QString());

// At most `maxDecimals` decimals, trailing zeros and a bare point dropped:
// upToDecimals(1234.5, 3, International) == "1,234.5", upToDecimals(12.0004, 3, None) == "12".
QString upToDecimals(double value, int maxDecimals, Grouping grouping);

// Whole amounts keep no decimals, others keep two: 12 -> "12", 12.5 -> "12.50",
// 99.999 -> "100.00" (not whole).
QString compactAmount(double value, Grouping grouping = Grouping::None);

// An amount inside a stored record's text, the same on every device whatever its region: two
// decimals, no grouping, no symbol ("Order edited: total 315.00 → 262.50").
QString recordAmount(double amount);

// A count with its noun in the right number: counted(1, "order", "orders") == "1 order",
// counted(3, "order", "orders") == "3 orders", counted(0, ...) == "0 orders".
QString counted(long long count, const QString &one, const QString &many);

}  // namespace fmt
