#pragma once

namespace features::floor {

// "/settings/tables": Manage Tables.
void registerFloorPages();

}  // namespace features::floor
