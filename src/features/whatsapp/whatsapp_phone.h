#pragma once

#include <QString>

class RegionConfig;

namespace features::whatsapp {

// A typed number as the digits WhatsApp expects (country code first, at least 11 digits), under
// the region's dial code; empty when there is no valid number.
QString normalizeWhatsAppPhone(const QString &phone, const RegionConfig &region);

}  // namespace features::whatsapp
