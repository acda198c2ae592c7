#pragma once

#include <QString>

// Where the chime is played: the desktop's audio output through Qt Multimedia. Tests hand a fake
// to setChimeOutput (win_chime.h) to hear what the chime asks for.
class ChimeOutput {
public:
    virtual ~ChimeOutput() = default;
    // Whether the machine has an audio output to play on.
    virtual bool hasAudioOutput() = 0;
    // Starts the sound in `file` and returns at once; a sound still playing starts again.
    virtual void play(const QString &file) = 0;
};

// Qt Multimedia's output: one player on the default audio output, made on the first chime (on
// the user-interface thread) and kept for the run.
ChimeOutput &multimediaChimeOutput();
