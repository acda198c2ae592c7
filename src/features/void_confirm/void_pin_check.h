#pragma once

// How a typed void PIN is checked: against the device's hash, else by the server the application
// wires (its callable functions and the active business). None by default, so a device without
// the hash cannot check.

#include "core/security/void_pin.h"
#include "core/state/providers.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace features::void_confirm {

using VoidPinCheck = std::function<QCoro::Task<VoidPinState>(std::optional<QString> storedHash, QString pin)>;

extern const state::Provider<VoidPin::Server> voidPinServerProvider;
// VoidPin::verify with the wired server; tests script it.
extern const state::Provider<VoidPinCheck> voidPinCheckProvider;

}  // namespace features::void_confirm
