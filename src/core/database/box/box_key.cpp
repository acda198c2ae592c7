#include "core/database/box/box_key.h"

#include <algorithm>

namespace box {

QString Key::toString() const { return isText() ? text() : QString::number(integer()); }

bool Key::operator<(const Key &o) const {
    if (isInteger() != o.isInteger()) return isInteger();
    if (isInteger()) return integer() < o.integer();
    // UTF-16 code units, not code points, so every device sorts texts the same way.
    const QString &a = text();
    const QString &b = o.text();
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

}  // namespace box
