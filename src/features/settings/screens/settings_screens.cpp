// The billing and printer settings pages for zerbano-screens.
#include "core/state/provider_container.h"
#include "features/settings/business_hours_screen.h"
#include "features/settings/settings_notifier.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QCoroTask>

using namespace features::settings;

namespace {

screens::Entry page(const QString &name, std::function<QWidget *(screens::Context &)> build) {
    screens::Entry e;
    e.name = name;
    e.build = std::move(build);
    return e;
}

}  // namespace

void registerSettingsScreens(screens::Registry &registry) {
    registry.add(page(QStringLiteral("settings.businessHours"), [](screens::Context &c) {
        // Sunday closed, Friday late.
        const QStringList hours = {"09:00-22:00", "09:00-22:00", "09:00-22:00", "09:00-22:00",
                                   "09:00-23:30", "10:00-23:30", "closed"};
        QCoro::waitFor(c.restaurant.container().notifier(settingsProvider).setBusinessHours(hours));
        return new BusinessHoursScreen;
    }));
}
