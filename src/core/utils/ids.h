#pragma once

#include <QString>

namespace ids {

// A random version-4 UUID in lower case without braces.
QString newUuid();

// "<prefix>-<epoch milliseconds>" on the injectable clock ("staff-1718000000000").
QString prefixed(const QString &prefix);

}  // namespace ids
