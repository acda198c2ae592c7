#pragma once

// The id of a benchmark's bill `n`: a version-4 UUID as a till mints one, random to look at but
// the same for the same `n` in every run, so a box of them is stored in no order of its keys.

#include <QString>

#include <cstdint>

namespace bench {

inline uint64_t mixed(uint64_t x) {  // splitmix64
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

inline QString billId(int n) {
    const uint64_t high = mixed(uint64_t(n) * 2);
    const uint64_t low = mixed(uint64_t(n) * 2 + 1);
    const auto hex = [](uint64_t bits, int digits) {
        return QString::number(bits & ((uint64_t(1) << (4 * digits)) - 1), 16).rightJustified(digits, QChar('0'));
    };
    return QStringLiteral("%1-%2-4%3-%4%5-%6")
        .arg(hex(high >> 32, 8), hex(high >> 16, 4), hex(high, 3))
        .arg(QChar("89ab"[low >> 62]))
        .arg(hex(low >> 48, 3), hex(low, 12));
}

}  // namespace bench
