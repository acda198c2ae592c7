#include "core/utils/number_format.h"

#include "core/utils/money.h"

#include <cmath>
#include <cstdlib>

namespace fmt {

namespace {

// `value` × 10^decimals rounded to a whole number as the double's exact value stands,
// halves away from zero: 0.125 -> 13 hundredths, 1.005 (just below) -> 100, -2.5 -> -3.
int64_t roundShown(double value, int decimals) {
    static const double pow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (!std::isfinite(value)) return 0;
    const double scale = pow10[decimals];
    const double product = value * scale;
    if (std::fabs(product) >= 4.0e15) return money::roundBinary(product);
    // The product may have been rounded onto a half; its exact error says which side
    // of the half the true value lies on.
    const double error = std::fma(value, scale, -product);
    const double whole = std::trunc(product);
    const bool onHalf = std::fabs(product - whole) == 0.5;
    if (onHalf && error != 0 && (error < 0) != (product < 0)) return static_cast<int64_t>(whole);
    return money::roundBinary(product);
}

struct Split {
    bool negative;
    QString intDigits;
    QString fraction;
};

Split split(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 9) decimals = 9;
    const int64_t scaled = roundShown(value, decimals);
    const uint64_t magnitude = scaled < 0 ? uint64_t(-(scaled + 1)) + 1 : uint64_t(scaled);
    QString digits = QString::number(magnitude).rightJustified(decimals + 1, QLatin1Char('0'));
    Split s;
    s.negative = scaled < 0;
    s.intDigits = digits.left(digits.size() - decimals);
    s.fraction = digits.right(decimals);
    return s;
}

}  // namespace

QString groupDigits(const QString &digits, Grouping grouping) {
    if (grouping == Grouping::None || digits.size() <= 3) return digits;
    QString out;
    out.reserve(digits.size() + digits.size() / 2);
    const int n = digits.size();
    if (grouping == Grouping::International) {
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(',');
            out += digits[i];
        }
        return out;
    }
    // Indian: the last three digits, then groups of two.
    const QString head = digits.left(n - 3);
    const int h = head.size();
    for (int i = 0; i < h; ++i) {
        if (i > 0 && (h - i) % 2 == 0) out += QLatin1Char(',');
        out += head[i];
    }
    out += QLatin1Char(',');
    out += digits.right(3);
    return out;
}

namespace {

// "-", the prefix, the grouped whole part and the fraction after a point when it has digits.
QString compose(const Split &s, Grouping grouping, const QString &prefix = QString()) {
    QString out;
    if (s.negative) out += QLatin1Char('-');
    out += prefix;
    out += groupDigits(s.intDigits, grouping);
    if (!s.fraction.isEmpty()) {
        out += QLatin1Char('.');
        out += s.fraction;
    }
    return out;
}

}  // namespace

QString number(double value, int decimals, Grouping grouping) {
    return compose(split(value, decimals), grouping);
}

QString fixed(double value, int decimals) {
    return number(value, decimals, Grouping::None);
}

QString currency(double value, const QString &symbol, int decimals, Grouping grouping, const QString &separator) {
    return compose(split(value, decimals), grouping, symbol + separator);
}

QString upToDecimals(double value, int maxDecimals, Grouping grouping) {
    Split s = split(value, maxDecimals);
    while (s.fraction.endsWith(QLatin1Char('0'))) s.fraction.chop(1);
    return compose(s, grouping);
}

QString compactAmount(double value, Grouping grouping) {
    return number(value, std::trunc(value) == value ? 0 : 2, grouping);
}

QString recordAmount(double amount) {
    return fixed(amount, 2);
}

QString counted(long long count, const QString &one, const QString &many) {
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

}  // namespace fmt
