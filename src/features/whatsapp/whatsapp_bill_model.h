#pragma once

#include <QString>

class RegionConfig;
struct Bill;

namespace features::whatsapp {

// The texts of the bill dialog under the stored settings' region.
struct WhatsAppBillTexts {
    QString prompt;   // "Bill <number> · <symbol><whole total> — customer number:"
    QString prefix;   // "+<dial code> "
    QString hint;     // "<n>-digit mobile number"
    QString invalid;  // "Enter a valid <n>-digit number"
};

WhatsAppBillTexts whatsAppBillTexts(const Bill &bill, const RegionConfig &region);

}  // namespace features::whatsapp
