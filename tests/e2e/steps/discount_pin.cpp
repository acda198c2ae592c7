/*
 * Drives two devices through the discount limit: the owner's sets the highest percentage allowed
 * without a PIN and a new void PIN, and a till then tries a discount that has to ask for it. The
 * owner's part comes first, since the till's prompt depends on both settings.
 */
#include "steps/discount_pin.h"

#include "driver/device.h"
#include "driver/wait.h"
#include "steps/navigation.h"

#include "features/cashier/panel/object_names.h"

#include <QElapsedTimer>

namespace e2e {

namespace panel = features::cashier::names;

void ownerSetsLimitAndPin(Device &owner, const QString &limitPercent, const QString &pin) {
    openSettingsPage(owner, QStringLiteral("/settings/security"));
    // Selects the old limit so that the typed one replaces it instead of being appended.
    owner.key(QStringLiteral("Ctrl+A"), QStringLiteral("security.maxDiscount"));
    owner.type(QStringLiteral("security.maxDiscount"), limitPercent);
    owner.click(QStringLiteral("security.setPin"));
    owner.type(QStringLiteral("voidPinDialog.pin"), pin);
    owner.type(QStringLiteral("voidPinDialog.confirm"), pin);
    owner.click(QStringLiteral("voidPinDialog.save"));
    owner.waitGone(QStringLiteral("voidPinDialog"));
}

qint64 discountAsksForPin(Device &till, const QString &percent, const QString &refused, const QString &accepted,
                          int withinMs) {
    QElapsedTimer asked;
    asked.start();
    till.click(panel::kAddDiscount);
    till.click(panel::kDiscountKindPercent);
    till.key(QStringLiteral("Ctrl+A"), panel::kDiscountValue);
    till.type(panel::kDiscountValue, percent);
    till.click(panel::kDiscountApply);
    if (!waitUntil([&] { return till.isShown(panel::kVoidPinPrompt); }, withinMs))
        throw DriverError(
            QStringLiteral("%1 took a %2 % discount without asking for the void PIN").arg(till.name(), percent));
    // Read as soon as the prompt is seen, so the time covers the taps and typing of the discount
    // but not the PIN entry below.
    const qint64 shown = asked.elapsed();
    till.type(panel::kVoidPinField, refused);
    till.click(panel::kVoidPinConfirm);
    till.waitForText(panel::kVoidPinError, QStringLiteral("Wrong PIN"));
    till.type(panel::kVoidPinField, accepted);
    till.click(panel::kVoidPinConfirm);
    till.waitGone(panel::kVoidPinPrompt);
    // A closed prompt alone does not prove the discount was applied; its row on the bill does.
    till.waitFor(panel::kDiscountRow);
    return shown;
}

}  // namespace e2e
