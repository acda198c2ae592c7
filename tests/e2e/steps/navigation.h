#pragma once

#include <QString>

namespace e2e {

class Device;

// Opens a settings page from the shell's rail and the settings hub's row, as a person would;
// from a page outside the shell (an address not built yet) it goes to the start first.
void openSettingsPage(Device &device, const QString &path);

}  // namespace e2e
