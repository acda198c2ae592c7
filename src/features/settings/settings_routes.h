#pragma once

#include "core/router/screen_builders.h"

#include <QString>

namespace features::settings {

// The settings pages below the hub, by route path.
inline const QString kBillSettingsPath = QStringLiteral("/settings/bill");
inline const QString kPaymentMethodsPath = QStringLiteral("/settings/payment-methods");
inline const QString kSecurityPath = QStringLiteral("/settings/security");
inline const QString kBusinessHoursPath = QStringLiteral("/settings/business-hours");
inline const QString kPrinterPath = QStringLiteral("/settings/printer");
inline const QString kCounterPrintersPath = QStringLiteral("/settings/counter-printers");
// The staff list (the staff area attaches it).
inline const QString kStaffManagementPath = QStringLiteral("/settings/staff");

// The builder of a page that takes only the navigator's container.
template <typename Page>
QWidget *pageOn(const Location &, state::ProviderContainer &container) {
    return new Page(container);
}

// Attaches the billing and printer pages to their routes (once, at start-up).
void registerBillingSettingsPages();

}  // namespace features::settings
