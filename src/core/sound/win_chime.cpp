#include "core/sound/win_chime.h"

#include "core/utils/log.h"

#include <QApplication>
#include <QMetaObject>

#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::function<void()> &player() {
    static std::function<void()> p;
    return p;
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
    // The desktop's bell is asked for on the user-interface thread's next turn, never waited for.
    if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QApplication::beep(); }, Qt::QueuedConnection);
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
