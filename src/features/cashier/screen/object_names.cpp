/*
 * Builds object names at run time by putting a fixed prefix before the given name.
 */
#include "features/cashier/screen/object_names.h"

namespace features::cashier::names {

QString pillName(const QString &name) {
    return QStringLiteral("cashier.pill.") + name;
}

QString dialKeyName(const QString &key) {
    // Symbol keys get ASCII suffixes; "7" stays dialPad.key.7.
    if (key == QStringLiteral("×")) return QStringLiteral("dialPad.key.x");
    if (key == QStringLiteral("⌫")) return QStringLiteral("dialPad.key.back");
    return QStringLiteral("dialPad.key.") + key;
}

}  // namespace features::cashier::names
