/*
 * Brings a device to a tab or a settings page by clicking what its screen shows. Settings pages
 * are reached through the settings tab, so both ways share the choice between rail and bottom bar.
 */
#include "steps/navigation.h"

#include "driver/device.h"

#include "features/settings/object_names.h"

namespace e2e {

void openSettingsPage(Device &device, const QString &path) {
    if (device.isShown(QStringLiteral("notFound.home"))) device.click(QStringLiteral("notFound.home"));
    openTab(device, QStringLiteral("settings"));
    device.click(features::settings::names::row(path));
}

void openTab(Device &device, const QString &tab) {
    const QString rail = QStringLiteral("shell.rail.") + tab;
    // Whatever the rail does not show at this moment is sought in the bottom bar.
    device.click(device.isShown(rail) ? rail : QStringLiteral("shell.bar.") + tab);
}

}  // namespace e2e
