#pragma once

// The provider types most screens only hold by pointer or reference.
namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state
