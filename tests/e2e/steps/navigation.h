#pragma once

#include <QString>

namespace e2e {

class Device;

// Opens a settings page from the shell's rail and the settings hub's row, as a person would;
// from a page outside the shell (an address not built yet) it goes to the start first.
void openSettingsPage(Device &device, const QString &path);
// Opens a tab of the owner's shell ("dashboard", "cashier", "menu", ...): from the rail on a wide
// window, from the bottom bar on a phone.
void openTab(Device &device, const QString &tab);

}  // namespace e2e
