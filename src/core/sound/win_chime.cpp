#include "core/sound/win_chime.h"

#include "core/sound/chime_output.h"
#include "core/sound/sound_theme.h"
#include "core/utils/log.h"

#include <QApplication>
#include <QMetaObject>

#include <atomic>

#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::function<void()> &player() {
    static std::function<void()> p;
    return p;
}

ChimeOutput *&installedOutput() {
    static ChimeOutput *output = nullptr;
    return output;
}

// A fault that lasts (no sound device, no sound theme) is logged on its first chime only.
void logOnce(std::atomic<bool> &logged, const QString &line) {
    if (!logged.exchange(true)) logLine(line);
}

std::atomic<bool> noOutputLogged{false};
std::atomic<bool> noSoundLogged{false};

// On the user-interface thread: the player only starts the sound, its backend plays it.
void playDesktopSound() {
    ChimeOutput &output = installedOutput() ? *installedOutput() : multimediaChimeOutput();
    if (!output.hasAudioOutput()) {
        logOnce(noOutputLogged,
                QStringLiteral("[Chime] no audio output on this machine — delivery alerts cannot sound"));
        QApplication::beep();
        return;
    }
    const std::optional<QString> file = freedesktopSound(QStringLiteral("dialog-information"), xdgDataDirs());
    if (!file) {
        logOnce(noSoundLogged, QStringLiteral("[Chime] no \"dialog-information\" sound (sound-theme-freedesktop is not "
                                              "installed) — the bell instead"));
        QApplication::beep();
        return;
    }
    output.play(*file);
}

void sound() {
#ifdef _WIN32
    // The beep's call may wait for the sound system, so it runs on its own worker.
    std::thread([] {
        try {
            if (HMODULE user32 = LoadLibraryW(L"user32.dll")) {
                using Beep = BOOL(WINAPI *)(UINT);
                if (auto beep = reinterpret_cast<Beep>(GetProcAddress(user32, "MessageBeep"))) beep(0x40);
                FreeLibrary(user32);
            }
        } catch (...) {
            return;  // no chime: nothing else to do on this thread
        }
    }).detach();
#else
    // Asked for on the user-interface thread's next turn, never waited for.
    if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app,
            [] {
                try {
                    playDesktopSound();
                } catch (const std::exception &e) {
                    logLine(QStringLiteral("[Chime] %1").arg(QString::fromUtf8(e.what())));
                }
            },
            Qt::QueuedConnection);
#endif
}

}  // namespace

void winChime() {
    try {
        if (player())
            player()();
        else
            sound();
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[Chime] %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        logLine(QStringLiteral("[Chime] unknown error"));
    }
}

void setChimePlayer(std::function<void()> fn) {
    player() = std::move(fn);
}

void setChimeOutput(ChimeOutput *output) {
    installedOutput() = output;
}
