#pragma once

namespace features::rider {

// "/delivery": the rider's shell.
void registerRiderRoutes();

}  // namespace features::rider
