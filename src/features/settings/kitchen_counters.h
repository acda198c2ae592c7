#pragma once

#include "core/state/providers.h"

#include <QStringList>

namespace features::settings {

// The `counter` of every category and menu item as stored (blank and repeated ones included).
// Read from the device's menu; tests and the menu area may answer it otherwise.
extern const state::Provider<QStringList> menuCountersProvider;

}  // namespace features::settings
