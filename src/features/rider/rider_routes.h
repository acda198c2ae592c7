#pragma once

namespace state {
class ProviderContainer;
}

namespace features::rider {

// "/delivery": the rider's shell, on the application's container.
void registerRiderRoutes(state::ProviderContainer &container);

}  // namespace features::rider
