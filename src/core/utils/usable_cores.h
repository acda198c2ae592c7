#pragma once

#include <cstddef>

namespace utils {

// The CPUs this process may run on (its affinity mask, not the machine's), at least 1.
std::size_t usableCores();

}  // namespace utils
