#include "cloud/client/completion.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace cloud {

void postToEventLoop(std::function<void()> fn) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

}  // namespace cloud
