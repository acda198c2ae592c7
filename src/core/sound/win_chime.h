#pragma once

#include <functional>

// The till's alert: the system's information sound (MessageBeep(MB_ICONINFORMATION)) played on
// a short-lived worker under Windows, the desktop's beep elsewhere. Returns at once, before the
// sound plays; never blocks the user-interface thread and never throws. Every call sounds.
void winChime();

// Tests count the chimes instead of sounding them; an empty function restores the sound.
void setChimePlayer(std::function<void()> player);
