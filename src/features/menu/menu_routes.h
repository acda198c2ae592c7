#pragma once

namespace features::menu {

// Puts the menu screen at "/menu" of the admin shell (start-up calls it once).
void registerMenuRoutes();

}  // namespace features::menu
