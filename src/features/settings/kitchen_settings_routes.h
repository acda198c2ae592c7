#pragma once

#include <QString>

namespace features::settings {

// The settings pages for the kitchen, delivery, tax and reports, by route path.
inline const QString kKotSettingsPath = QStringLiteral("/settings/kot");
inline const QString kDeliverySettingsPath = QStringLiteral("/settings/delivery");
inline const QString kDeliveryQrPath = QStringLiteral("/settings/delivery-qr");
inline const QString kParcelQrPath = QStringLiteral("/settings/parcel-qr");
inline const QString kTaxSettingsPath = QStringLiteral("/settings/tax");
inline const QString kWhatsappReportsPath = QStringLiteral("/settings/whatsapp-reports");

// Attaches these pages to their routes (once, at start-up).
void registerKitchenSettingsPages();

}  // namespace features::settings
