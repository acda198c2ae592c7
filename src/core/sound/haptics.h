#pragma once

#include <functional>

// Haptic feedback the screens ask for. Tills, tablets and phones run here without a vibration
// motor Qt could drive, so every kind is a no-op unless a test installs an observer.
namespace haptics {

enum class Kind { selectionClick, lightImpact, mediumImpact, heavyImpact };

void feedback(Kind kind);
inline void selectionClick() { feedback(Kind::selectionClick); }
inline void lightImpact() { feedback(Kind::lightImpact); }
inline void mediumImpact() { feedback(Kind::mediumImpact); }
inline void heavyImpact() { feedback(Kind::heavyImpact); }

// Tests see each request; an empty function restores the silent default.
void setObserver(std::function<void(Kind)> observer);

}  // namespace haptics
