/*
 * Decides what the number field starts with, whether a typed number may be stored, and how the
 * test message reads, without touching widgets or stored state.
 */
#include "features/settings/whatsapp_reports_model.h"

#include "core/region/region_config.h"
#include "features/whatsapp/whatsapp_phone.h"

namespace features::settings {

QString whatsappNumberPrefill(const QString &stored, const std::optional<AuthSession> &session,
                              const RegionConfig &region) {
    // A stored number wins; the phone of the session is only a suggestion while none is stored.
    if (!stored.isEmpty()) return stored;
    if (session && session->role == QLatin1String("admin") && !session->phone.isEmpty())
        return region.dialCode + session->phone;
    return QString();
}

std::optional<QString> whatsappNumberRefusal(const QString &typed, const RegionConfig &region) {
    const QString number = typed.trimmed();
    // An empty number is accepted because saving it is how the stored one is cleared.
    if (number.isEmpty() || !whatsapp::normalizeWhatsAppPhone(number, region).isEmpty()) return std::nullopt;
    return QStringLiteral(
        "Not enough digits for a WhatsApp number — include the country code or the full local number");
}

QString whatsappTestMessage(const QString &restaurantName) {
    return QStringLiteral("✅ %1 — Zerbano POS test. Close reports will arrive on this number.").arg(restaurantName);
}

}  // namespace features::settings
