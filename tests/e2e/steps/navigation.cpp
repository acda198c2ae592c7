#include "steps/navigation.h"

#include "driver/device.h"

#include "features/settings/object_names.h"

namespace e2e {

void openSettingsPage(Device &device, const QString &path) {
    if (device.isShown(QStringLiteral("notFound.home"))) device.click(QStringLiteral("notFound.home"));
    device.click(QStringLiteral("shell.rail.settings"));
    device.click(features::settings::names::row(path));
}

}  // namespace e2e
