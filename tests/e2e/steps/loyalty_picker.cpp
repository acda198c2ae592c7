/*
 * Picks an item in the loyalty settings by opening a tile's picker, searching, clicking the first
 * row found and waiting for the picker to close.
 */
#include "steps/loyalty_picker.h"

#include "driver/device.h"
#include "driver/wait.h"

namespace e2e {

void pickLoyaltyItem(Device &device, const QString &tile, const QString &search, bool several) {
    device.click(QStringLiteral("loyaltySettings.") + tile);
    device.type(QStringLiteral("loyaltyPicker.search"), search);
    QList<Control> rows;
    // rows keeps the last reading, so an empty list afterwards means the wait ran out.
    waitUntil([&] { return !(rows = device.shownStartingWith(QStringLiteral("loyaltyPicker.item."))).isEmpty(); },
              Device::kWaitMs);
    if (rows.isEmpty()) throw DriverError(QStringLiteral("the loyalty picker finds no \"%1\"").arg(search));
    device.click(rows.first().name);
    if (several) device.click(QStringLiteral("loyaltyPicker.done"));
    device.waitGone(QStringLiteral("loyaltyPicker"));
}

}  // namespace e2e
