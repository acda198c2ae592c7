#pragma once

#include <QString>

namespace e2e {

class Device;

// On the owner's device: Settings → Security, the limit of discounts without the PIN typed in
// and the void PIN changed to `pin`.
void ownerSetsLimitAndPin(Device &owner, const QString &limitPercent, const QString &pin);

// On the till's bill (its lines already there): a discount of `percent` % asks for the void PIN
// within `withinMs`; `refused` is answered "Wrong PIN", `accepted` applies it. The time the
// prompt took to show, from the tap on the discount button.
qint64 discountAsksForPin(Device &till, const QString &percent, const QString &refused, const QString &accepted,
                          int withinMs);

}  // namespace e2e
