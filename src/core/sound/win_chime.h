#pragma once

#include <functional>

class ChimeOutput;

// The till's alert: the system's information sound (MessageBeep(MB_ICONINFORMATION)) played on
// a short-lived worker under Windows; elsewhere the desktop's information sound (the freedesktop
// theme's "dialog-information") through Qt Multimedia, or the bell when there is no such sound,
// and a line in the log, once, when the machine has no audio output. Returns at once, before the
// sound plays; never blocks the user-interface thread and never throws. Every call sounds.
void winChime();

// Tests count the chimes instead of sounding them; an empty function restores the sound.
void setChimePlayer(std::function<void()> player);
// Tests hear what the chime asks the audio output for (not owned); nullptr restores Qt's.
void setChimeOutput(ChimeOutput *output);
