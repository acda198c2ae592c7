#pragma once

namespace features::rider {

// "/delivery": the rider's shell, on the navigator's container.
void registerRiderRoutes();

}  // namespace features::rider
