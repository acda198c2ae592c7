#pragma once

// What the "WhatsApp Reports" page shows and decides.

#include "models/auth_session.h"

#include <QString>

#include <optional>

class RegionConfig;

namespace features::settings {

// The number field when the page opens: the stored number, else for a signed-in owner with a
// phone the region's dial code followed by that phone, else empty.
QString whatsappNumberPrefill(const QString &stored, const std::optional<AuthSession> &session,
                              const RegionConfig &region);
// What Save does with the typed (trimmed) number: none to store it, else the message refusing it.
std::optional<QString> whatsappNumberRefusal(const QString &typed, const RegionConfig &region);
// The test message for the restaurant's name.
QString whatsappTestMessage(const QString &restaurantName);

}  // namespace features::settings
