#pragma once

#include "core/state/providers.h"

// The cashier's bill panel fills the window; the shell then leaves its rail out at "/cashier".
// Set by the cashier screen, cleared by the shell when another item is chosen.
inline const auto billFullscreenProvider =
    state::StateProvider<bool>(QStringLiteral("billFullscreen"), [](state::Ref &) { return false; });
