/*
 * Fills the bill dialog's four texts from one bill and one region, so prefix, hint and error
 * message quote the same dial code and digit count as number normalizing uses.
 */
#include "features/whatsapp/whatsapp_bill_model.h"

#include "models/bill.h"

#include "core/region/region_config.h"

namespace features::whatsapp {

WhatsAppBillTexts whatsAppBillTexts(const Bill &bill, const RegionConfig &region) {
    return {QStringLiteral("Bill %1 · %2 — customer number:").arg(bill.billNumber, region.wholeMoney(bill.total)),
            QStringLiteral("+%1 ").arg(region.dialCode),
            QStringLiteral("%1-digit mobile number").arg(region.mobileDigits),
            QStringLiteral("Enter a valid %1-digit number").arg(region.mobileDigits)};
}

}  // namespace features::whatsapp
