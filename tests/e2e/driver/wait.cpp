#include "driver/wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace e2e {

void pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitUntil(const std::function<bool()> &done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        pump(20);
    }
    return true;
}

}  // namespace e2e
