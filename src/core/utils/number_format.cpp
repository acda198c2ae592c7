#include "core/utils/number_format.h"

#include "core/utils/money.h"

#include <cstdlib>

namespace fmt {

namespace {

struct Split {
    bool negative;
    QString intDigits;
    QString fraction;
};

Split split(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 9) decimals = 9;
    const int64_t scaled = money::roundScaled(value, decimals);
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

QString number(double value, int decimals, Grouping grouping) {
    const Split s = split(value, decimals);
    QString out;
    if (s.negative) out += QLatin1Char('-');
    out += groupDigits(s.intDigits, grouping);
    if (!s.fraction.isEmpty()) {
        out += QLatin1Char('.');
        out += s.fraction;
    }
    return out;
}

QString fixed(double value, int decimals) { return number(value, decimals, Grouping::None); }

QString currency(double value, const QString &symbol, int decimals, Grouping grouping, const QString &separator) {
    const Split s = split(value, decimals);
    QString out;
    if (s.negative) out += QLatin1Char('-');
    out += symbol;
    out += separator;
    out += groupDigits(s.intDigits, grouping);
    if (!s.fraction.isEmpty()) {
        out += QLatin1Char('.');
        out += s.fraction;
    }
    return out;
}

QString compactAmount(double value, Grouping grouping) {
    const int64_t h = money::toHundredths(value);
    return number(value, h % 100 == 0 ? 0 : 2, grouping);
}

}  // namespace fmt
