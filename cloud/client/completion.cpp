#include "cloud/client/completion.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace cloud {

void postToEventLoop(std::function<void()> fn) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) return;  // shutting down: nothing is left to resume
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

}  // namespace cloud
