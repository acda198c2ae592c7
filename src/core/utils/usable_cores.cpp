#include "core/utils/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace utils {

std::size_t usableCores() {
    // A process pinned to a few CPUs (taskset, a container's cpuset) must not start a thread
    // for every CPU of the machine: they would only queue behind each other.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return std::size_t(n);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace utils
