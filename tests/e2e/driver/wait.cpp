#include "driver/wait.h"

#include "support/test_support.h"

#include <QEventLoop>
#include <QTimer>

namespace e2e {

void pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitUntil(const std::function<bool()> &done, int ms) {
    // A look asks the device over its automation endpoint: every 20 ms is often enough.
    return testing_support::waitUntil(done, ms, 20);
}

}  // namespace e2e
