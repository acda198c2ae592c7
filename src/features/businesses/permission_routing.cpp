/*
 * Picks the next route in a fixed order: session first, then the device's onboarding flag, then
 * the settings record. Without a session it returns before the flag or the database is touched.
 */
#include "features/businesses/permission_routing.h"

#include "features/auth/auth_providers.h"
#include "features/businesses/businesses_providers.h"

#include "core/database/database_service.h"

namespace features::businesses {

QCoro::Task<QString> routeAfterPermissions(state::ProviderContainer &container) {
    if (!container.read(authProvider)) co_return QStringLiteral("/login");
    const DeviceFlags flags = container.read(deviceFlagsProvider);
    auto reading = flags.isSet(QString::fromLatin1(kOnboardingDone));
    const bool done = co_await reading;
    bool named = false;
    try {
        named = DatabaseService::hasSettings();
    } catch (...) {
        // Boxes not open: not named.
        named = false;
    }
    // Either sign is enough: a device with settings but no flag still goes to the dashboard.
    co_return done || named ? QStringLiteral("/dashboard") : QStringLiteral("/onboarding");
}

}  // namespace features::businesses
