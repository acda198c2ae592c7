/*
 * Hands each feedback request to one process-wide observer and drops it when none is set.
 */
#include "core/sound/haptics.h"

namespace haptics {
namespace {
std::function<void(Kind)> &observer() {
    static std::function<void(Kind)> o;
    return o;
}
}  // namespace

void feedback(Kind kind) {
    if (observer()) observer()(kind);
}

void setObserver(std::function<void(Kind)> fn) {
    observer() = std::move(fn);
}

}  // namespace haptics
